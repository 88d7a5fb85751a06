#pragma once

#include <QString>
#include <QStringList>

// The sender as the web browser's native-messaging host: the browser starts
// it with the host manifest's path and the calling extension's id, writes one
// request frame ({"path": "..."}) to its input and reads one reply frame
// ({"ok": true, "result": N} or {"ok": false, "error": "..."}) from its output.
namespace nativehost {

// True for the arguments (after the program's name) the browser starts a
// host with: the path of a manifest of this host, and an extension id.
bool IsHostStart(const QStringList& arguments);

// Serves one request: checks the extension, reads the frame from the
// standard input and hands a valid path to the window of that caption as
// copy-data of number 0; the reply goes to the standard output once the
// window has taken the path in. The exit code: 0 taken in, 1 refused.
int RunHost(const QStringList& arguments, const QString& caption);

} // namespace nativehost
