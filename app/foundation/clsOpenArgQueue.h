#pragma once

#include "clsOpenArgItem.h"

// The open-argument queue on a collection of its own.
class clsOpenArgQueue {
public:
    void PostOpenArg(const OpenArgItemPtr& item);
    OpenArgCollection ReadOpenArgs(const QString& formName) const;
    // Clears the entries that are this very item.
    void DestroyOpenArg(const OpenArgItemPtr& item);
    const OpenArgCollection& OpenArgs() const { return m_openArgs; }

private:
    OpenArgCollection m_openArgs;
};
