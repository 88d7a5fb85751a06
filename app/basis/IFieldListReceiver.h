#pragma once

#include <QString>

// A form that takes the value list the list query picker hands back: the
// fill statement, its key column and its text column.
class IFieldListReceiver {
public:
    virtual ~IFieldListReceiver() = default;
    virtual void ReceiveFieldListSql(const QString& sql, const QString& keyField,
                                     const QString& textField) = 0;
};
