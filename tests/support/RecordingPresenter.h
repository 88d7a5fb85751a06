#pragma once

#include "platform/ui/MsgBox.h"

#include <QStringList>

#include <deque>
#include <vector>

// Records every box shown and answers from a script. A box that offers a
// choice with no scripted answer fails the test; an OK-only box has one
// possible answer and is answered OK.
class RecordingPresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& request) override;
    QString showInput(const ui::InputRequest& request) override;

    // Scripts the answer of the next box (vbOK, vbYes ...).
    void answer(int result) { m_answers.push_back(result); }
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
};
