#pragma once

#include "platform/core/Variant.h"

#include <QList>
#include <QString>

#include <memory>

// One argument handed to a form through the open-argument queue. Items are
// shared: the reader marks the very item the opener posted.
struct clsOpenArgItem {
    QString form_name;
    QString arg_name;
    Variant arg;
    bool delivered = false;
};

using OpenArgItemPtr = std::shared_ptr<clsOpenArgItem>;
using OpenArgCollection = QList<OpenArgItemPtr>;
