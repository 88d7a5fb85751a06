#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <functional>
#include <memory>

// The rows of one query for a combo's list, read forward only. The database
// layer supplies the real one; a source that fails to open has already told
// the user why, and then fails every read with an error.
class ComboListSource {
public:
    virtual ~ComboListSource() = default;
    virtual void open(const QString& sql) = 0;
    virtual bool atEnd() = 0;
    virtual void moveNext() = 0;
    // The value of a column of the current row; an unknown column is an error.
    virtual Variant value(const QString& column) = 0;
};

using ComboListSourceFactory = std::function<std::unique_ptr<ComboListSource>()>;

// Installs the maker of list sources and returns the one it replaces.
ComboListSourceFactory SetComboListSourceFactory(ComboListSourceFactory factory);
// Forgets the installed maker.
void ResetComboListSourceFactory();
// A new source; raises an error when no maker is installed.
std::unique_ptr<ComboListSource> NewComboListSource();
