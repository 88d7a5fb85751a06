/*
 * Drives one button, and the check box inside it, on a dialog that each test builds afresh.
 * Presses are sent to the inner box, as a user's would land there, while clicks and Value are read
 * from the button around it. The property tests pass a bag between ReadProperties and
 * WriteProperties, and the dialog's palette and font give the values used where the bag holds
 * none. The dialog owns the button, so the button's pointer lasts only as long as the dialog.
 */
#include "app/widgets/FakeButton.h"
#include "platform/core/PropertyBag.h"

#include <QCheckBox>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The OK button of the folder card on its dialog.
class FakeButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<QDialog>();
        QPalette p = form->palette();
        // The six channel bytes all differ, so swapped channels or a mix-up of the two colours
        // would show in the tests.
        p.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
        p.setColor(QPalette::WindowText, QColor(0x40, 0x50, 0x60));
        form->setPalette(p);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(8.25);
        form->setFont(f);
        button = new FakeButton(form.get());
        button->setObjectName(QStringLiteral("btn_Ok"));
        button->setGeometry(10, 10, 79, 29);
    }

    QCheckBox* chk() const { return button->findChild<QCheckBox*>(QStringLiteral("chk")); }

    void show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::unique_ptr<QDialog> form;
    FakeButton* button = nullptr;
};

TEST_F(FakeButtonTest, EachPressRaisesOneClickAndTheBoxNeverStaysChecked) {
    show();
    QSignalSpy clicks(button, &FakeButton::Click);
    QSignalSpy boxChanges(chk(), &QCheckBox::stateChanged);
    // Value flips at each press: four presses end at 0, so the Space after them, the fifth, gives
    // 2.
    const int expectedValues[] = {2, 0, 2, 0};
    int presses = 0;
    for (int value : expectedValues) {
        // A plain check box takes clicks only on its indicator and label; this point near the
        // corner of the 79 x 29 button must count too.
        QTest::mouseClick(chk(), Qt::LeftButton, {}, QPoint(70, 25)); // far from any indicator
        ++presses;
        EXPECT_EQ(clicks.count(), presses);
        EXPECT_EQ(button->Value(), value) << "after press " << presses;
    }
    // The keyboard presses it too.
    chk()->setFocus();
    QTest::keyClick(chk(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 5);
    EXPECT_EQ(button->Value(), 2);
    // A right click is no press.
    QTest::mouseClick(chk(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 5);
}

TEST_F(FakeButtonTest, AccessKeyRaisesClickWithoutTouchingTheBox) {
    show();
    QSignalSpy clicks(button, &FakeButton::Click);
    button->SetCaption(QStringLiteral("&Ok"));
    button->AccessKeyPress();
    EXPECT_EQ(clicks.count(), 1);
    // A press on the box would have made this 2; the access key raises Click without flipping
    // Value.
    EXPECT_EQ(button->Value(), 0);
    // The shortcut the caption's access key makes goes the same way.
    form->activateWindow();
    // Shortcuts fire only in the active window, hence the activation first.
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(button->Value(), 0);
}

TEST_F(FakeButtonTest, AHandlerThatClosesTheFormRunsOncePerPress) {
    show();
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Closing now deletes the dialog, so the unique_ptr has to let go of it or it would be freed
    // twice.
    QDialog* raw = form.release();
    QPointer<QDialog> alive(raw);
    int runs = 0;
    QObject::connect(button, &FakeButton::Click, raw, [&] {
        ++runs;
        raw->close();
    });
    QTest::mouseClick(chk(), Qt::LeftButton, {}, QPoint(40, 15));
    // The close only posts the deletion, as the click is still being handled; without an event
    // loop running it must be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FakeButtonTest, LoadedWithoutStoredValuesItTakesItsNameAndTheHostsLook) {
    button->ReadProperties(PropertyBag());
    EXPECT_EQ(button->Caption(), QStringLiteral("btn_Ok"));
    // Colours are numbers with red in the lowest byte: 0x40, 0x50, 0x60 reads as 0x605040.
    EXPECT_EQ(button->ForeColor(), 0x605040u);
    EXPECT_EQ(button->BackColor(), 0x302010u);
    EXPECT_EQ(button->Font().family(), form->font().family());
    EXPECT_DOUBLE_EQ(button->Font().pointSizeF(), 8.25);
    EXPECT_TRUE(button->Picture().isNull());
    // Saved again, it stores nothing.
    PropertyBag bag;
    button->WriteProperties(bag);
    EXPECT_TRUE(bag.Keys().isEmpty()) << bag.Keys().join(',').toStdString();

    // Declared after the dialog's other child and destroyed at the end of the test, before the
    // dialog, which then no longer has it to delete.
    FakeButton fresh(form.get());
    fresh.setObjectName(QStringLiteral("btn_Cancel"));
    EXPECT_EQ(fresh.Caption(), QStringLiteral("Caption goes here..."));
    fresh.InitProperties();
    EXPECT_EQ(fresh.Caption(), QStringLiteral("btn_Cancel"));
}

TEST_F(FakeButtonTest, StoredFormsInLowerCaseLoad) {
    // As the folder card's form stores its OK button.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("caption"), QStringLiteral("Ok"));
    bag.WriteProperty(QStringLiteral("forecolor"), 16711680);
    // Too big for a signed 32-bit number, so it goes in as 64 bits and must come back unchanged.
    bag.WriteProperty(QStringLiteral("backcolor"), qint64(0x8000000B));
    bag.WriteProperty(QStringLiteral("font.size"), 9.75);
    bag.WriteProperty(QStringLiteral("font.bold"), true);
    bag.WriteProperty(QStringLiteral("font.weight"), 700); // a bold font stores both
    button->ReadProperties(bag);
    EXPECT_EQ(button->Caption(), QStringLiteral("Ok"));
    EXPECT_EQ(button->ForeColor(), 16711680u);
    EXPECT_EQ(button->BackColor(), 0x8000000Bu);
    EXPECT_DOUBLE_EQ(button->Font().pointSizeF(), 9.75);
    EXPECT_TRUE(button->Font().bold());
    // 16711680 is 0xFF0000; with red lowest, that is pure blue.
    EXPECT_EQ(chk()->palette().color(QPalette::ButtonText), QColor(Qt::blue));
}

TEST_F(FakeButtonTest, SavedValuesComeBack) {
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::green);
    button->SetCaption(QStringLiteral("Cancel"));
    button->SetForeColor(255);
    QFont f = button->Font();
    f.setPointSizeF(9.75);
    f.setItalic(true);
    f.setUnderline(true);
    button->SetFont(f);
    button->SetFontCharset(177);
    button->SetPicture(QIcon(pixmap));
    PropertyBag bag;
    button->WriteProperties(bag);
    QStringList keys = bag.Keys();
    // The sort is case-sensitive, so Font.Underline comes before Font.size.
    keys.sort();
    // The back colour is the box's own (button face), not the host's.
    EXPECT_EQ(keys, (QStringList{"BackColor", "Caption", "Font.Charset", "Font.Italic",
                                 "Font.Underline", "Font.size", "ForeColor", "Picture"}));

    FakeButton other(form.get());
    other.setObjectName(QStringLiteral("btn_Ok"));
    other.ReadProperties(bag);
    EXPECT_EQ(other.Caption(), QStringLiteral("Cancel"));
    EXPECT_EQ(other.ForeColor(), 255u);
    EXPECT_EQ(other.BackColor(), ui::kSysButtonFace);
    EXPECT_DOUBLE_EQ(other.Font().pointSizeF(), 9.75);
    EXPECT_TRUE(other.Font().italic());
    EXPECT_TRUE(other.Font().underline());
    // Bold was never set, so no key was stored for it and the host's font decides.
    EXPECT_FALSE(other.Font().bold());
    EXPECT_EQ(other.FontCharset(), 177);
    EXPECT_FALSE(other.Picture().isNull());
}

TEST_F(FakeButtonTest, TheBoxFillsTheControl) {
    button->resize(120, 40);
    show();
    EXPECT_EQ(chk()->geometry(), button->contentsRect());
    // With the check above, this also shows that no frame or margin takes room from the box.
    EXPECT_EQ(chk()->size(), QSize(120, 40));
}

} // namespace
