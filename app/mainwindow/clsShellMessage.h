#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// One request another program sent: its number (1 asks for the card of the
// document at path) and its text.
class clsShellMessage {
public:
    int32_t ShellParam = 0;
    QString path;
    QString LastErrorMessage;
    // When the request arrived; a request nobody serves is given up after a
    // while.
    QDateTime received;

    bool SetCommand(int32_t prm, const QString& docpath);
};
