#pragma once

#include <QString>

// Sends a document with the desktop's mail program: a new message with the
// file attached, whose recipients the user chooses in the mail program.
class C_mailer {
public:
    // The mail program always shows its compose window here; kept for the
    // callers that set it.
    bool DisplaySendDialog = true;

    // Hands the file to the mail program with an argument list (the path is
    // never read by a shell). A missing file or a mail program that cannot
    // be started is told with "Error trying communicate mailing program ".
    void SendToDefaultMailProgram(const QString& path);
};
