#pragma once

#include "platform/ui/MsgBox.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Records every box shown and answers from a script. A box that offers a
// choice with no scripted answer fails the test; an OK-only box has one
// possible answer and is answered OK.
class RecordingPresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& request) override;
    QString showInput(const ui::InputRequest& request) override;
    // The boxes up now (those whose whileNextBoxUp runs) return the answer
    // of a box closed without one; their scripted answers are used up.
    void dismissOpenBoxes() override;

    // Scripts the answer of the next box (vbOK, vbYes ...).
    void answer(int result) { m_answers.push_back(result); }
    // Runs while the next message box is up, as a user acting on other
    // windows before answering it.
    void whileNextBoxUp(std::function<void()> act) { m_whileUp.push_back(std::move(act)); }
    // Scripts the text typed into the next input box.
    void answerInput(const QString& text) { m_inputAnswers.push_back(text); }

    const std::vector<ui::MessageRequest>& boxes() const { return m_boxes; }
    const std::vector<ui::InputRequest>& inputs() const { return m_inputs; }
    QStringList texts() const;
    // The text of the last box, or "" when none was shown.
    QString lastText() const;
    void clear();
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

private:
    std::vector<ui::MessageRequest> m_boxes;
    std::vector<ui::InputRequest> m_inputs;
    std::deque<int> m_answers;
    std::deque<QString> m_inputAnswers;
    std::deque<std::function<void()>> m_whileUp;
    // One entry for each box up: whether it was dismissed.
    std::vector<bool> m_up;
};
