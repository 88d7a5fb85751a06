#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The command-line option that registers the sender as the web browser
// button's native-messaging host for the user.
extern const QString kRegisterBrowserHostOption; // "--register-browser-host"

// True when the first argument after the program's name is that option.
bool IsRegisterBrowserHostCommand(int argc, char* argv[]);

// The host manifests naming the sender at that absolute path: the web
// browser's button's, and the mail program's message button's.
QByteArray BrowserHostManifest(const QString& senderPath);
QByteArray MailHostManifest(const QString& senderPath);

// Runs the command; arguments are those after the program's name:
//   --register-browser-host [--sender PATH]
// Without --sender it takes the sender beside the program (or in the build
// tree's place). Writes both manifests into the folders of user host
// manifests under home, replacing earlier ones whole. Messages go to the
// standard error. Returns the exit code: 0 done, 1 failed, 2 wrong usage.
int RunRegisterBrowserHost(const QStringList& arguments, const QString& home,
                           const QString& programFolder);

// The program's entry for the command: no window.
int RegisterBrowserHostMain(int argc, char* argv[]);
