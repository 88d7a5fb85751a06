#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace desktop {

// Starts a program that goes its own way, as one started from the desktop:
// its own session, standard input from /dev/null, none of our descriptors,
// and reaped when it ends so that it never stays a zombie. The program is
// searched in PATH when its name has no slash. The start does not copy this
// process, so a big program stays responsive while it starts one. Gives the
// started program's process id; none, logged, when it could not be started.
std::optional<qint64> startDetachedProcess(const QString& program, const QStringList& arguments);

} // namespace desktop
