#pragma once

#include <QString>

// Folders that hold the program's sockets and temporary files. Such a folder
// must be the user's alone: another local user who could create it first, or
// enter it, could stop the program from starting or reach its endpoint.
namespace desktop {

// Makes `path` a folder only this user can enter (created with mode 0700 in
// one step), or accepts it when it already is one: owned by this user, not a
// symbolic link, mode 0700. Returns why it is not acceptable, else empty.
QString makePrivateFolder(const QString& path);

// The first private folder of $XDG_RUNTIME_DIR, <temporary folder>/tallybook-<uid>
// and $TALLYBOOK_HOME/run. Empty when none is; `refusal` then names the
// folders and why each was refused.
QString privateRuntimeFolder(QString* refusal = nullptr);

} // namespace desktop
