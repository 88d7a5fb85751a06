#pragma once

#include <QString>

// Reads a desktop shortcut (a ".desktop" entry of type Link). Files larger
// than kMaxShortcutBytes are not read: a shortcut is a few lines.
namespace MShellLink {

inline constexpr qint64 kMaxShortcutBytes = 64 * 1024;

struct ShortcutFields {
    QString targetPath;
    QString workingDirectory;
    QString arguments;
    QString iconLocation;
    int iconIndex = 0;
    int showCommand = 0;
};

// Fills what the file gives; fields not read keep their values. False when
// the file could not be read or is no link to a document.
bool ReadShortcutFile(const QString& path, ShortcutFields& fields);

} // namespace MShellLink
