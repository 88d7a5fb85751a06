#pragma once

#include <QString>

// The window that manages the basis lists, as the list designers tell it
// what they changed.
class IBasisListsHost {
public:
    virtual ~IBasisListsHost() = default;
    // A list was created: read the lists again.
    virtual void ReloadBasisLists() = 0;
    // A list was renamed.
    virtual void UpdateLabelCaption(const QString& tableName, const QString& listName) = 0;
};
