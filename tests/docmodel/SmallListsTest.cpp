/*
 * Pins down the edge cases of three small helpers: a text cut into items by up to three
 * separators, a list of id and text pairs searched from either side, and a tree node that decides
 * whether a given id is its parent. Most checks are tables of cases, since the rules lie in empty,
 * null and missing values. The helpers share no state, and each test builds its own objects.
 */
#include "app/docmodel/cSeparatedList.h"
#include "app/docmodel/clsList.h"
#include "app/docmodel/clsTreeNode.h"
#include "tests/widgets/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Giving the same separator three times is the normal setting and does not cut the text more than
// once at one place.
cSeparatedList listOf(const QString& text, const char* s1 = ",", const char* s2 = ",",
                      const char* s3 = ",") {
    cSeparatedList list;
    list.SepStrLst = text;
    list.Separator1 = s1;
    list.Separator2 = s2;
    list.Separator3 = s3;
    return list;
}

} // namespace

TEST(cSeparatedList, ReadingItems) {
    struct Case {
        const char* text;
        const char* seps[3];
        int count;
        QStringList items; // items 1.. as GetItem reads them, one past the end included
    };
    // A single separator at the end opens no further item, so "a,b," counts 2 and "a," counts 1,
    // but "a,," counts 3 because an empty item lies between the two. Different separators cut side
    // by side: "A\B/C" gives three items. An empty separator is ignored, so "x;y" stays whole.
    const Case cases[] = {
        {"12,7,33", {",", ",", ","}, 3, {"12", "7", "33", ""}},
        {"a,,b", {",", ",", ","}, 3, {"a", "", "b", ""}},
        {"a,b,", {",", ",", ","}, 2, {"a", "b", "", ""}},
        {"a,,", {",", ",", ","}, 3, {"a", "", "", ""}},
        {"a,", {",", ",", ","}, 1, {"a", "", ""}},
        {"", {",", ",", ","}, 0, {""}},
        {"A\\B/C", {"\\", "/", "/"}, 3, {"A", "B", "C", ""}},
        {"x;y", {",", "", "ab"}, 1, {"x;y", ""}},
    };
    for (const auto& c : cases) {
        const cSeparatedList list = listOf(c.text, c.seps[0], c.seps[1], c.seps[2]);
        EXPECT_EQ(list.ItemCount(), c.count) << c.text;
        // Items are numbered from 1. Number 0 and numbers past the end give an empty text and no
        // error, so only ItemCount tells a missing item from an empty one.
        EXPECT_EQ(list.GetItem(0), "") << c.text;
        for (int i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(list.GetItem(i + 1), c.items[i]) << c.text << " item " << i + 1;
        EXPECT_EQ(list.SepStrLst, c.text) << "reading leaves the list as it was";
    }
}

TEST(cSeparatedList, AddingSkipsEmptyItems) {
    cSeparatedList list;
    list.AddItem("5");
    // Adding an empty text writes no separator either, so the list becomes "5,9" and not "5,,9".
    list.AddItem("");
    list.AddItem("9");
    EXPECT_EQ(list.SepStrLst, "5,9");
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.GetItem(2), "9");
    EXPECT_EQ(list.GetItem(3), "");

    // Separator1 is the one written when adding. The text already there keeps its comma, which is
    // still cut because a comma remains among the other two separators.
    list.Separator1 = ";";
    list.AddItem("4");
    EXPECT_EQ(list.SepStrLst, "5,9;4");
    EXPECT_EQ(list.ItemCount(), 3) << "the adding separator is also read";
    EXPECT_EQ(list.GetItem(3), "4");

    QStringList array;
    listOf("1,2,3").LoadToStringArray(array);
    EXPECT_EQ(array, QStringList({"1", "2", "3"}));
    // The array still holds three items from the call before, so an empty list has to clear it.
    listOf("").LoadToStringArray(array);
    EXPECT_TRUE(array.isEmpty());
}

TEST(cSeparatedList, IsInList) {
    struct Case {
        const char* list;
        Variant value;
        bool expected;
    };
    // The value is compared as text and with regard to case, so the number 7 matches the item "7"
    // while "B" does not match "b". Empty and null values match nothing.
    const Case cases[] = {
        {"a,b", Variant("a,b"), true}, // as long as the whole text
        {"a,b", Variant("b"), true},         {"a,b", Variant("B"), false},
        {"a,b", Variant("c"), false},        {"a,b", Variant("a,b,c"), false},
        {"12,7", Variant(int32_t(7)), true}, {"a,b", Variant(), false},
        {"a,b", Variant::null(), false},     {"", Variant("a"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listOf(c.list).IsInList(c.value), c.expected)
            << c.list << " / " << c.value.toString().toStdString();
}

TEST(clsList, PairsAndTheFreeFirstPair) {
    clsList list;
    list.AddItem(7, "x");
    EXPECT_EQ(list.getText(Variant(int32_t(7))), "x");
    EXPECT_EQ(list.getId(Variant("x")).toInt(), 7);
    EXPECT_EQ(list.getText(Variant(int32_t(8))), "");
    // A failed search by text gives an empty Variant, and a failed search by id gives an empty
    // text.
    EXPECT_TRUE(list.getId(Variant("y")).isEmpty());
    EXPECT_EQ(list.getText(Variant()), "");
    EXPECT_TRUE(list.getId(Variant::null()).isEmpty());

    // Neither ids nor texts have to be unique: the new pairs are stored, but a search returns the
    // earliest match.
    list.AddItem(7, "second seven");
    list.AddItem(9, "x");
    EXPECT_EQ(list.getText(Variant(int32_t(7))), "x") << "the first match wins";
    EXPECT_EQ(list.getId(Variant("x")).toInt(), 7);
    QStringList array;
    list.LoadToStringArray(array);
    EXPECT_EQ(array, QStringList({"x", "second seven", "x"}));

    // Clearing leaves one free pair in place, so the array that follows has one empty text and is
    // not empty itself.
    list.Clear();
    EXPECT_EQ(list.getText(Variant(int32_t(7))), "");
    list.LoadToStringArray(array);
    EXPECT_EQ(array, QStringList({""}));

    // A pair with an empty text leaves the first pair free.
    list.AddItem(7, "");
    // The first pair counts as free as long as its text is empty, so 8 and "y" overwrite the pair
    // with id 7, which can then no longer be found.
    list.AddItem(8, "y");
    list.LoadToStringArray(array);
    EXPECT_EQ(array, QStringList({"y"}));
    EXPECT_EQ(list.getId(Variant("y")).toInt(), 8);
    EXPECT_EQ(list.getText(Variant(int32_t(7))), "");
}

TEST(clsList, HoldsMoreThan32767Pairs) {
    clsList list;
    // Both the ids and the number of pairs pass 32767, the largest signed 16-bit value, so a
    // 16-bit counter or id would overflow here.
    for (int32_t i = 1; i <= 40000; ++i)
        list.AddItem(i, QString::number(i));
    EXPECT_EQ(list.getText(Variant(int32_t(40000))), "40000");
    QStringList array;
    list.LoadToStringArray(array);
    EXPECT_EQ(array.size(), 40000);
}

TEST(clsTreeNode, IsMyFather) {
    struct Case {
        const char* name;
        Variant father;
        Variant id;
        bool expected;
    };
    // A null father matches a null or empty id and nothing else, so top level nodes do not match
    // id 5. Other values compare as numbers: 5 equals "5", and empty equals 0 in both directions.
    // Text that is no number never matches, not even itself.
    const Case cases[] = {
        {"top level, null id", Variant::null(), Variant::null(), true},
        {"top level, empty id", Variant::null(), Variant(), true},
        {"top level, id 5", Variant::null(), Variant(int32_t(5)), false},
        {"father 5, id 5", Variant(int32_t(5)), Variant(int32_t(5)), true},
        {"father 5, id 5 as text", Variant(int32_t(5)), Variant("5"), true},
        {"father 5, id 6", Variant(int32_t(5)), Variant(int32_t(6)), false},
        {"father 5, null id", Variant(int32_t(5)), Variant::null(), false},
        {"new node, id 0", Variant(), Variant(int32_t(0)), true},
        {"father 0, empty id", Variant(int32_t(0)), Variant(), true},
        {"father text, same text", Variant("x"), Variant("x"), false},
    };
    for (const auto& c : cases) {
        clsTreeNode node;
        node.fatherId = c.father;
        EXPECT_EQ(node.IsMyFather(c.id), c.expected) << c.name;
        // For all these cases both methods must agree.
        EXPECT_EQ(node.IsMyFatherOrRoot(c.id), c.expected) << c.name;
    }
    clsTreeNode node;
    // The folder id of a new node reads as 0 and not as an empty value.
    EXPECT_EQ(node.FolderId(), 0);
    node.setFolderId(42);
    EXPECT_EQ(node.FolderId(), 42);
}
