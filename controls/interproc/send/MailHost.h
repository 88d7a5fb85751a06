#pragma once

#include <QStringList>

// The sender as the mail program's native-messaging host: the mail program
// starts it once with the host manifest's path and the calling extension's
// id and keeps it running, writing frames (the displayed messages, the
// buttons' clicks with the raw mail) to its input. Each frame is checked
// whole and passed on to the mail layer's endpoint in the running program;
// a reply frame answers each ({"ok": true} or {"ok": false, "error": ...}).
namespace mailhost {

// True for the arguments (after the program's name) the mail program starts
// this host with: the absolute path of its manifest, and an extension id.
bool IsMailHostStart(const QStringList& arguments);

// Serves frames until the input ends. The exit code: 0 when the input
// ended, 1 when the caller was refused or the input broke.
int RunMailHost(const QStringList& arguments);

} // namespace mailhost
