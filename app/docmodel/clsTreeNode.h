#pragma once

#include "platform/core/Variant.h"

#include <cstdint>

// One folder row while the folder tree is loaded and ordered.
class clsTreeNode {
public:
    Variant fatherId; // Null for a top-level folder
    Variant NodeName;

    int32_t FolderId() const { return m_folderId; }
    void setFolderId(int32_t id) { m_folderId = id; }

    // Numbers (an empty value counts as 0) compare as numbers; otherwise the
    // answer is whether neither value is present.
    bool IsMyFather(const Variant& Id) const;
    bool IsMyFatherOrRoot(const Variant& Id) const { return IsMyFather(Id); }

private:
    int32_t m_folderId = 0;
};
