#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace twain {

// One setting of a scanner as the source dialog shows it.
struct ScanOption {
    enum class Kind { Choice, Integer, Decimal };
    QString name;  // the device's option name ("mode", "resolution" ...)
    QString title; // shown beside the field
    Kind kind = Kind::Choice;
    QStringList choices; // Choice: the entries; numbers with a list: their texts
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    QString unit;   // "dpi", "mm" ...
    QVariant value; // Choice: the entry's text; numbers: a double
};

} // namespace twain
