#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Whole-file writes that either replace the file completely or leave it as it
// was: the data goes to a temporary file in the same folder, is flushed to
// disk and then renamed over the target.
namespace securefile {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// False when the folder cannot be written or the disk refuses the data.
bool writeAtomically(const QString& path, const QByteArray& data,
                     QFileDevice::Permissions permissions = kOwnerOnly);

enum class CreateResult { Created, Exists, Failed };

// Makes a new file with that content, never replacing one: the data is
// written to a temporary file in the same folder and then renamed onto a
// path that must not exist. On Exists or Failed the target is as it was and
// no partial file is left. On Failed, failure (when given) says why.
CreateResult createExclusively(const QString& path, const QByteArray& data,
                               QFileDevice::Permissions permissions = kOwnerOnly,
                               QString* failure = nullptr);

} // namespace securefile
