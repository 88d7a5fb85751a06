#include "WordWaitNotice.h"

#include "app/foundation/SessionScope.h"
#include "platform/ui/MsgBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WordWaitNotice::WordWaitNotice(std::function<void()> stop) : m_stop(std::move(stop)) {}

WordWaitNotice::~WordWaitNotice() {
    delete m_window;
}

void WordWaitNotice::Waiting(const QString& what) {
    if (!m_window) {
        m_window = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        m_window->setObjectName(QStringLiteral("WordWaitNotice"));
        // The word processor's wait holds nothing of the database.
        SessionScope::KeepAcrossSessions(m_window);
        m_window->setWindowTitle(ui::AppTitle());
        m_window->setModal(false);
        auto* layout = new QVBoxLayout(m_window);
        m_text = new QLabel(m_window);
        m_text->setWordWrap(true);
        layout->addWidget(m_text);
        auto* stop = new QPushButton(QStringLiteral("Stop waiting"), m_window);
        stop->setObjectName(QStringLiteral("StopWaiting"));
        layout->addWidget(stop, 0, Qt::AlignRight);
        QObject::connect(stop, &QPushButton::clicked, m_window, [this] {
            if (m_stop)
                m_stop();
        });
    }
    m_text->setText(QStringLiteral("Waiting for %1...").arg(what));
    m_window->show();
}

void WordWaitNotice::WaitOver() {
    if (m_window)
        m_window->hide();
}
