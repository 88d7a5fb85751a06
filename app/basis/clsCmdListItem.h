#pragma once

#include "platform/core/Variant.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <cstdint>

// One row of a button list: its label, the host's table and key that its
// buttons report, which of the edit, design and delete buttons show and work,
// and the icon with its tip. The list sets Index and the row's controls.
class clsCmdListItem {
public:
    // 1-based place in the list's items; set when the item is added.
    int32_t Index = 0;
    // The row's label text.
    QString Name;
    // Host data, not read by the list.
    QString LabelText;
    Variant Caption;
    // Handed to the row's events.
    QString TableName;
    QString PrimaryKey;
    // Truth values; Empty counts as False, a text that is no truth value is
    // an error when the row is built.
    Variant EditVisible;
    Variant DesignVisible;
    Variant DeleteVisible;
    Variant EditEnabled;
    Variant DesignEnabled;
    Variant DeleteEnabled;
    // Picture of the icon box; a null icon leaves the box empty.
    QIcon Icon;
    // Text of the balloon tip over the icon; none when empty.
    QString IconToolTip;
    // The row's controls, set when the rows are built.
    QPointer<QLabel> lblCaption;
    QPointer<QAbstractButton> cmdEdit;
    QPointer<QAbstractButton> cmdDesign;
    QPointer<QAbstractButton> cmdDelete;

    // A Visible or Enabled value as a truth value: Empty and Null are False,
    // numbers are true unless 0, texts "True"/"False" or numeric; any other
    // value raises error 13 (type mismatch).
    static bool Truth(const Variant& value, const char* member);
};
