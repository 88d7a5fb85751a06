/*
 * Writes properties into a bag, turns the bag into bytes and loads those into another one. The
 * first test checks that names, types and raw bytes survive the trip; the second that SetContents
 * takes either a complete bag or nothing, leaving the receiving bag unchanged on failure.
 */
#include "TallybookTest.h"

#include "platform/core/PropertyBag.h"

#include <QByteArray>

namespace {

class PropertyBagTest : public TallybookTest {};

TEST_F(PropertyBagTest, ContentsReadBackWholeWithNamesAndTypes) {
    PropertyBag bag;
    // The third argument is the default: 24 differs from 16 and is stored, whereas a value equal
    // to its default is left out.
    bag.WriteProperty(QStringLiteral("BitmapSize"), 24, 16);
    bag.WriteProperty(QStringLiteral("SelectDisabled"), false, true);
    bag.WriteProperty(QStringLiteral("Key:1"), QStringLiteral("#mnuOpen"));
    bag.WriteProperty(QStringLiteral("Bmp:1"), QByteArray("\x00\x01\x02", 3));
    bag.WriteProperty(QStringLiteral("Left at default"), 16, 16);

    PropertyBag back;
    ASSERT_TRUE(back.SetContents(bag.Contents()));
    // Five writes but four keys, since the last one wrote its default.
    EXPECT_EQ(back.Keys().size(), 4);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("bitmapsize")), QVariant(24));
    // The default passed here is the opposite of the stored value, so a property lost on the way
    // would show up as true.
    EXPECT_EQ(back.ReadProperty(QStringLiteral("SelectDisabled"), true), QVariant(false));
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Key:1")), QVariant(QStringLiteral("#mnuOpen")));
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Bmp:1")).toByteArray(),
              QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(back.Keys().contains(QStringLiteral("BitmapSize")));
    EXPECT_FALSE(back.Contains(QStringLiteral("Left at default")));

    PropertyBag empty;
    // Loading replaces and does not merge: the bytes of an empty bag are valid and clear the four
    // keys, unlike a QByteArray with no bytes, which is refused.
    ASSERT_TRUE(back.SetContents(empty.Contents()));
    EXPECT_TRUE(back.Keys().isEmpty());
}

TEST_F(PropertyBagTest, BytesThatAreNoBagLeaveTheBagAsItWas) {
    PropertyBag full;
    full.WriteProperty(QStringLiteral("a"), 1);
    full.WriteProperty(QStringLiteral("b"), QStringLiteral("two"));
    const QByteArray good = full.Contents();
    QByteArray trailing = good;
    trailing.append('x');
    QByteArray otherMagic = good;
    otherMagic[0] = 'Z';
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"with bytes after the end", trailing},
        {"of another format", otherMagic},
        {"text", QByteArray("SelectDisabled=False")},
    };
    for (const auto& c : cases) {
        PropertyBag bag;
        // Something must be in the bag beforehand, or a load that cleared it before failing would
        // go unnoticed.
        bag.WriteProperty(QStringLiteral("kept"), 7);
        EXPECT_FALSE(bag.SetContents(c.bytes)) << c.what;
        EXPECT_EQ(bag.ReadProperty(QStringLiteral("kept")), QVariant(7)) << c.what;
        EXPECT_EQ(bag.Keys().size(), 1) << c.what;
    }
}

} // namespace
