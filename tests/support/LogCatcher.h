#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// Catches the program's log messages while it lives, with the given logging
// rules in force (as QT_LOGGING_RULES would set them); puts back the previous
// handler and rules when it goes.
class LogCatcher {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    explicit LogCatcher(const QString& rules = QString());
    ~LogCatcher();
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    const std::vector<Message>& messages() const { return m_messages; }
    // The texts of one category's messages.
    QStringList texts(const QString& category) const;
    // Every message as "category: text", for failure output.
    QString all() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::vector<Message> m_messages;
    QtMessageHandler m_previous = nullptr;
    LogCatcher* m_outer = nullptr;
};
