#pragma once

#include "platform/core/Variant.h"

#include <QSet>
#include <QString>

// The watched file types of t_file_types: new files with such an extension
// may have their card raised.
class c_Extention {
public:
    // True when t_file_types has a row for the extension (without its dot)
    // whose capture_events is set. The database compares the text without
    // regard to case on either engine. No extension: false, and the database
    // is not opened. Any database failure is shown and gives false.
    bool Is_ToSPY(const Variant& ext);

    // Every extension marked for capture, read with one connection, for a
    // run of new files. A failure is shown as Is_ToSPY shows it and gives
    // false with an empty set.
    bool CapturedExtensions(QSet<QString>& extensions);
    // Is_ToSPY's answer from such a set.
    static bool IsAmong(const QSet<QString>& extensions, const Variant& ext);
};
