/*
 * Checks the starting and cleared states of the plain record types. A new record holds empty
 * Variants, while LINK::Clear leaves null ones and resets the flags and the form pointer, so code
 * that tests for one state will not see the other.
 */
#include "app/docmodel/C_linkItem.h"
#include "app/docmodel/FOLDER.h"
#include "app/docmodel/LINK.h"

#include <gtest/gtest.h>

namespace {

// The pointers lead into the given record, so it must outlive the vector. A Variant field added to
// LINK is checked only once it is listed here.
std::vector<const Variant*> linkValues(const LINK& l) {
    return {&l.ItmIndx,   &l.LINK_ID, &l.FOLDER_ID, &l.HeadPage, &l.No,    &l.Name,    &l.path,
            &l.DATE_OPEN, &l.NOTE,    &l.User,      &l.MACHINE,  &l.SCOPE, &l.IsShared};
}

TEST(Records, NewRecordsHoldEmptyValuesAndClearMakesThemNull) {
    LINK link;
    for (const Variant* v : linkValues(link))
        EXPECT_TRUE(v->isEmpty());
    FOLDER folder;
    for (const Variant* v :
         {&folder.FOLDER_ID, &folder.FATHER_ID, &folder.FOLDER_NAME, &folder.Description,
          &folder.SCAN_STORE, &folder.DATE_OPEN, &folder.NodeIndx})
        EXPECT_TRUE(v->isEmpty());
    C_linkItem item;
    EXPECT_TRUE(item.LinkPath.isEmpty());

    QWidget form;
    // Flags, form and name are set first so that the checks after Clear cannot pass on starting
    // values.
    link.IS_NEW = 1;
    link.R_ONLY = 1;
    link.WasOwerwrite = 1;
    link.Call_FORM = &form;
    link.Name = QStringLiteral("x");
    link.Clear();
    EXPECT_EQ(link.IS_NEW, 0);
    EXPECT_EQ(link.R_ONLY, 0);
    EXPECT_EQ(link.WasOwerwrite, 0);
    EXPECT_EQ(link.Call_FORM, nullptr);
    for (const Variant* v : linkValues(link))
        EXPECT_TRUE(v->isNull());
}

} // namespace
