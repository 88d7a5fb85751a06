/*
 * Exercises the desktop helpers: tree and list keys, path kinds, user and Outlook lookups,
 * clipboard text, list boxes and painting. The fixture's boxes() records the message boxes a
 * helper shows, so a test can tell a silent refusal from a reported one. Several tests change
 * state outside themselves, such as the USER variable, the Outlook version source and the
 * clipboard. The painting and layout tests work on an in-memory image and an unshown widget.
 */
#include "TallybookTest.h"

#include "app/foundation/SystemHelpers.h"
#include "platform/core/AppError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

class SystemHelpers : public TallybookTest {};

TEST_F(SystemHelpers, KeysToIds) {
    struct Case {
        const char* key;
        Variant listId;
        Variant nodeId;
    };
    // The first letter is skipped and the rest read as a number, with halves going to the even
    // neighbour: 12.5 gives 12 and 13.5 gives 14. Without a number the two functions differ: a
    // list key gives an empty value, a node key gives Null. Only the wholly empty key is empty for
    // both.
    const Case cases[] = {
        {"L123", Variant(int32_t(123)), Variant(int32_t(123))},
        {"N-5", Variant(int32_t(-5)), Variant(int32_t(-5))},
        {"L12.5", Variant(int32_t(12)), Variant(int32_t(12))},
        {"L13.5", Variant(int32_t(14)), Variant(int32_t(14))},
        {"L", Variant(), Variant::null()},
        {"Labc", Variant(), Variant::null()},
        {"Fabc", Variant(), Variant::null()},
        {"", Variant(), Variant()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListItemKeyToId(QString::fromUtf8(c.key)), c.listId) << c.key;
        EXPECT_EQ(NodeKeyToId(QString::fromUtf8(c.key)), c.nodeId) << c.key;
    }
    // Malformed keys are refused silently. This must be checked before the overflow calls below,
    // which do show boxes.
    EXPECT_TRUE(boxes().texts().isEmpty());

    // An id past 32 bits is reported and gives nothing.
    EXPECT_TRUE(ListItemKeyToId(QStringLiteral("L99999999999")).isEmpty());
    EXPECT_TRUE(NodeKeyToId(QStringLiteral("N-99999999999")).isEmpty());
    EXPECT_EQ(boxes().texts(),
              (QStringList{QStringLiteral("Overflow"), QStringLiteral("Overflow")}));
}

TEST_F(SystemHelpers, IsBetweenTakesBoundsInEitherOrder) {
    struct Case {
        float value, a, b;
        bool inside;
    };
    const Case cases[] = {
        {5, 10, 0, true}, {10, 0, 10, true},  {10.5f, 0, 10, false},
        {0, 10, 0, true}, {-1, 0, 10, false}, {3, 3, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBetween(c.value, c.a, c.b), c.inside) << c.value << " " << c.a << " " << c.b;
}

TEST_F(SystemHelpers, PathKindMarksOtherComputersPaths) {
    EXPECT_EQ(PathKind(QStringLiteral("/net/pc/share")), Variant(int16_t(2)));
    EXPECT_EQ(PathKind(QStringLiteral("/")), Variant(int16_t(1)));
    EXPECT_EQ(PathKind(QString()), Variant(int16_t(1)));
    // The folder has to be exactly /net, so a name that merely starts with those letters counts as
    // local.
    EXPECT_EQ(PathKind(QStringLiteral("/network/x")), Variant(int16_t(1)));
}

TEST_F(SystemHelpers, UserNameIsTheProcessOwner) {
    // The variable is put back before the assertions, because a failing ASSERT returns at once and
    // would leave the changed name to later tests.
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "somebody-else");
    const Variant name = GetWindowsUserName();
    qputenv("USER", saved);
    // The expected name comes from the account database through the effective user id, which the
    // USER variable cannot influence.
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(name, Variant(QString::fromLocal8Bit(pw->pw_name)));
    EXPECT_FALSE(GetMachineName().toString().isEmpty());
    EXPECT_TRUE(IsWindowsNT());
}

TEST_F(SystemHelpers, OutlookVersions) {
    struct Case {
        const char* version;
        int major;
    };
    // Major versions 9 to 11 are recognised. Texts on either side, such as 8.5 and 12.0.4518, give
    // 0, the same answer as no version at all.
    const Case cases[] = {{"9.0.0.2711", 9}, {"10.0.2627", 10}, {"11.0.5510", 11},
                          {"12.0.4518", 0},  {"8.5", 0},        {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OutlookMajorVersionFromText(QString::fromUtf8(c.version)), c.major) << c.version;

    // No source has been set in this test yet, and the answer is 0. Each source installed below
    // replaces the one before it, so the order of these checks matters.
    EXPECT_EQ(GetOutlookMajorVersion(), 0);
    EXPECT_FALSE(IsOutlook2000OrLater());
    SetOutlookVersionSource([] { return QStringLiteral("11.0.5510"); });
    EXPECT_EQ(GetOutlookMajorVersion(), 11);
    EXPECT_TRUE(IsOutlook2000OrLater());
    SetOutlookVersionSource([] { return QStringLiteral("16.0.1"); });
    EXPECT_FALSE(IsOutlook2000OrLater());
    // An error raised by the source is absorbed and reads as no Outlook, so callers of
    // GetOutlookMajorVersion need no handler for it.
    SetOutlookVersionSource([]() -> QString { throw AppError(429, QStringLiteral("no server")); });
    EXPECT_EQ(GetOutlookMajorVersion(), 0);
}

TEST_F(SystemHelpers, DescribeClipboardContent) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    struct Case {
        bool text, image, rtf;
        const char* expected;
    };
    // Rich text wins over plain text when both are present. Rich text together with a bitmap gives
    // the same message as an empty clipboard, with or without plain text.
    const Case cases[] = {
        {false, false, false, "There is nothing on the Clipboard."},
        {true, false, false, "The Clipboard contains only text."},
        {false, true, false, "The Clipboard contains only a bitmap."},
        {true, true, false, "The Clipboard contains text and a bitmap."},
        {false, false, true, "The Clipboard contains only rich text."},
        {true, false, true, "The Clipboard contains only rich text."},
        {true, true, true, "There is nothing on the Clipboard."},
        {false, true, true, "There is nothing on the Clipboard."},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        // The clipboard takes ownership of the data in setMimeData, so the test must not delete
        // it.
        auto* data = new QMimeData;
        if (c.text)
            data->setText(QStringLiteral("hello"));
        if (c.image)
            data->setImageData(image);
        if (c.rtf)
            data->setData(QStringLiteral("text/rtf"), "{\\rtf1 hello}");
        clipboard->setMimeData(data);
        EXPECT_EQ(DescribeClipboardContent().toString(), QString::fromUtf8(c.expected))
            << c.text << c.image << c.rtf;
    }
    // The clipboard is shared by the whole process, so the last case would otherwise still be
    // there for later tests.
    clipboard->clear();
}

TEST_F(SystemHelpers, ListBoxItems) {
    QListWidget source;
    QListWidget target;
    const struct {
        const char* text;
        QVariant data;
    } items[] = {{"one", 11}, {"two", 22}, {"words", QStringLiteral("abc")}};
    // An item built with a list as its parent adds itself to that list and is owned by it, so the
    // pointer can be dropped.
    for (const auto& i : items)
        (new QListWidgetItem(QString::fromUtf8(i.text), &source))->setData(Qt::UserRole, i.data);

    EXPECT_TRUE(ListBoxHasItemData(&source, 22));
    EXPECT_FALSE(ListBoxHasItemData(&source, 33));
    // Data that is not a number reads as 0.
    EXPECT_TRUE(ListBoxHasItemData(&source, 0));

    // With nothing selected the move returns an empty value and leaves both lists alone.
    EXPECT_TRUE(MoveListBoxItem(&source, &target).isEmpty());
    EXPECT_EQ(source.count(), 3);
    EXPECT_EQ(target.count(), 0);

    source.item(1)->setSelected(true);
    // The result is the stored data of the moved item, here 22 from the second row, and not its
    // position or text.
    EXPECT_EQ(MoveListBoxItem(&source, &target), Variant(int32_t(22)));
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.item(0)->text(), QStringLiteral("two"));
    EXPECT_EQ(target.item(0)->data(Qt::UserRole).toInt(), 22);
    EXPECT_EQ(source.count(), 2);
    EXPECT_FALSE(ListBoxHasItemData(&source, 22));
}

TEST_F(SystemHelpers, GradientBands) {
    const QColor white(Qt::white);
    struct Case {
        double y1, y2;
        int base[3]; // 0: the blue-grey default
        int lastRow; // the last pixel row painted
        QColor firstColour;
        QColor lastColour;
    };
    // Coordinates are twips, 15 to a pixel. The height divided by 20 gives the lines in a band,
    // and 20 bands each darken the base by 4, so 190 starts at 186 and ends at 110. For height 50
    // the last of 40 lines lies at 39 * 14 = 546 twips, row 36; for height 70 the last of 80 lies
    // at 1106, row 74.
    const Case cases[] = {
        // Two lines a band (2.5 rounds to even), 40 lines 14 twips apart.
        {0, 50, {0, 0, 0}, 36, QColor(196, 196, 246), QColor(120, 120, 170)},
        // 3.5 rounds to 4 lines a band.
        {0, 70, {0, 0, 0}, 74, QColor(196, 196, 246), QColor(120, 120, 170)},
        {0, 50, {190, 170, 130}, 36, QColor(186, 166, 126), QColor(110, 90, 50)},
        {300, 330, {116, 211, 248}, 20 + 36, QColor(112, 207, 244), QColor(36, 131, 168)},
    };
    for (const Case& c : cases) {
        QImage img(120, 100, QImage::Format_RGB32);
        img.fill(white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            if (c.base[0] == 0)
                PaintGradient(p, 0, c.y1, 1500, c.y2);
            else
                PaintGradientRgb(p, 0, c.y1, 1500, c.y2, c.base[0], c.base[1], c.base[2]);
        }
        const int firstRow = qRound(c.y1 / 15.0);
        EXPECT_EQ(img.pixelColor(50, firstRow), c.firstColour) << c.y2;
        EXPECT_EQ(img.pixelColor(50, c.lastRow), c.lastColour) << c.y2;
        // One row further must still be white, which fixes where the last band ends. Columns 50
        // and 110 lie on either side of x2, since 1500 twips are 100 pixels.
        EXPECT_EQ(img.pixelColor(50, c.lastRow + 1), white) << c.y2;
        EXPECT_EQ(img.pixelColor(110, firstRow), white) << "x2 ends the lines";
    }
}

TEST_F(SystemHelpers, CenterVertically) {
    QWidget w;
    w.setGeometry(7, 0, 40, 20);
    // The free space is halved and the offset subtracted: (100 - 20) / 2 - 10 = 30. A negative
    // offset therefore moves the widget down, to 40 + 30 = 70, and x is left alone.
    CenterVertically(&w, 100, 10);
    EXPECT_EQ(w.y(), 30);
    EXPECT_EQ(w.x(), 7);
    CenterVertically(&w, 100, -30);
    EXPECT_EQ(w.y(), 70);
}
