/*
 * Answers the program's message and input boxes from queues that the test fills beforehand, and
 * keeps each request for later checks. A queued action can run while a message box is up and may
 * itself open further boxes, so showMessage() can be re-entered.
 */
#include "RecordingPresenter.h"

#include <gtest/gtest.h>

#include <algorithm>

int RecordingPresenter::showMessage(const ui::MessageRequest& request) {
    m_boxes.push_back(request);
    bool dismissed = false;
    if (!m_whileUp.empty()) {
        // Taken off the queue before it runs, so that a box opened by the action gets the next
        // entry and not this one again. Such an inner box also takes its answer first: with vbYes
        // and vbNo queued, the inner box gets vbYes and the outer one vbNo.
        const std::function<void()> act = std::move(m_whileUp.front());
        m_whileUp.pop_front();
        m_up.push_back(false);
        act();
        dismissed = m_up.back();
        m_up.pop_back();
    }
    if (dismissed) {
        // The dismissed box uses up its scripted answer, which would otherwise go to the next box.
        if (!m_answers.empty())
            m_answers.pop_front();
        return ui::DismissalAnswer(request.flags);
    }
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    if (request.buttons() == vbOKOnly)
        return vbOK;
    // ADD_FAILURE does not stop the test, so the caller still needs an answer.
    ADD_FAILURE() << "message box without a scripted answer: " << request.text.toStdString();
    return vbCancel;
}

void RecordingPresenter::dismissOpenBoxes() {
    std::fill(m_up.begin(), m_up.end(), true);
}

QString RecordingPresenter::showInput(const ui::InputRequest& request) {
    m_inputs.push_back(request);
    if (m_inputAnswers.empty()) {
        ADD_FAILURE() << "input box without a scripted answer: " << request.prompt.toStdString();
        return QString();
    }
    QString a = m_inputAnswers.front();
    m_inputAnswers.pop_front();
    return a;
}

QStringList RecordingPresenter::texts() const {
    QStringList out;
    for (const auto& b : m_boxes)
        out << b.text;
    return out;
}

QString RecordingPresenter::lastText() const {
    return m_boxes.empty() ? QString() : m_boxes.back().text;
}

void RecordingPresenter::clear() {
    m_boxes.clear();
    m_inputs.clear();
    m_answers.clear();
    m_inputAnswers.clear();
    // m_up is left alone: an action may call clear() while its box is up, and showMessage() still
    // reads that box's entry afterwards.
    m_whileUp.clear();
}
