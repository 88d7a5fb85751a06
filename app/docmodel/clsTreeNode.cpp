/*
 * Decides whether a folder row belongs under a given id, by number where both sides read as one.
 */
#include "clsTreeNode.h"

namespace {

bool readsAsNumber(const Variant& v) {
    return v.isEmpty() || v.isNumeric();
}

} // namespace

bool clsTreeNode::IsMyFather(const Variant& Id) const {
    if (readsAsNumber(fatherId) && readsAsNumber(Id))
        return fatherId.toDouble() == Id.toDouble();
    return fatherId.isEmptyOrNull() && Id.isEmptyOrNull();
}
