/*
 * Drives C_ComboBox against a real QComboBox, checking how ids kept as item data and visible texts
 * are turned into each other. SetObject must come first, as the later calls work on the box given
 * there. Repeated ids and texts among the entries show which match wins.
 */
#include "RaisedError.h"
#include "TallybookTest.h"

#include "app/docmodel/C_ComboBox.h"

#include <memory>

namespace {

// Entries "Red" 5, "Green" 7, "Blue" 5, "Red" 9 and one without item data.
class C_ComboBoxTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        combo.addItem("Red", 5);
        combo.addItem("Green", 7);
        combo.addItem("Blue", 5);
        combo.addItem("Red", 9);
        combo.addItem("Plain");
        // Adding the first entry to an empty box selects it, so the selection is undone here.
        combo.setCurrentIndex(-1);
        binder.SetObject(&combo);
    }
    QComboBox combo;
    C_ComboBox binder;
};

TEST_F(C_ComboBoxTest, NothingSelectedReadsEmpty) {
    EXPECT_TRUE(binder.Id().isEmpty());
    EXPECT_TRUE(binder.Value().isEmpty());
}

TEST_F(C_ComboBoxTest, IdSelectsTheLastEntryWithIt) {
    struct Case {
        const char* name;
        Variant id;
        int selected; // the index afterwards; starts at 1
    };
    const Case cases[] = {
        {"shared id", Variant(int32_t(5)), 2},
        {"numeric text", Variant("7"), 1},
        {"no item data counts 0", Variant(int16_t(0)), 4},
        {"unknown id", Variant(int32_t(42)), 1},
        {"empty", Variant(), 1},
        {"null", Variant::null(), 1},
        {"text that is no number", Variant("Red"), 1},
    };
    // Each case starts at index 1, so an unknown or unusable id that leaves the selection alone
    // ends at 1.
    for (const Case& c : cases) {
        combo.setCurrentIndex(1);
        binder.setId(c.id);
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.name;
    }
    binder.setId(Variant(int32_t(9)));
    EXPECT_EQ(binder.Id(), Variant(int32_t(9)));
    EXPECT_EQ(binder.Value(), Variant("Red"));
}

TEST_F(C_ComboBoxTest, TextFindsTheLastEntryShowingIt) {
    combo.setEditable(true);
    combo.setEditText("Red");
    EXPECT_EQ(binder.GetIndex(), 3);
    binder.SetIndex();
    EXPECT_EQ(binder.Id(), Variant(int32_t(9)));
    combo.setEditText("Purple");
    EXPECT_EQ(binder.GetIndex(), -1);
    binder.SetIndex();
    EXPECT_EQ(combo.currentIndex(), 3);
}

TEST_F(C_ComboBoxTest, NameByIdIsTheFirstEntrysText) {
    // Id 5 is shared by Red at index 0 and Blue at 2; this lookup gives Red, while setId(5)
    // selects Blue.
    EXPECT_EQ(binder.GetNameByID(Variant(int32_t(5))), Variant("Red"));
    EXPECT_EQ(binder.GetNameByID(Variant(int32_t(7))), Variant("Green"));
    EXPECT_TRUE(binder.GetNameByID(Variant(int32_t(42))).isEmpty());
    EXPECT_TRUE(binder.GetNameByID(Variant()).isEmpty());
}

TEST(C_ComboBoxUnbound, EveryMemberNeedsABox) {
    C_ComboBox binder;
    EXPECT_EQ(raisedBy([&] { binder.Id(); }).number, 91);
    EXPECT_EQ(raisedBy([&] { binder.GetIndex(); }).number, 91);
    auto gone = std::make_unique<QComboBox>();
    binder.SetObject(gone.get());
    // The binder has to notice that its box was destroyed and raise 91 again, not use a dead
    // pointer.
    gone.reset();
    EXPECT_EQ(raisedBy([&] { binder.Value(); }).number, 91);
}

} // namespace
