/*
 * Tests the ButtonEx control by sending it mouse and focus events and reading single pixels from a
 * grab of it. The fixture gives each 3-D palette colour its own value, so one pixel tells which
 * edge or face was painted. Two ways of painting are covered: state skins, and faces drawn with
 * edges when the button was read from a bag without skins. Other tests count signals, check access
 * keys and pass properties through a bag. The palette belongs to the whole application, so each
 * test puts it back at its end.
 */
#include "Screenshots.h"

#include "app/widgets/ButtonEx.h"
#include "platform/core/PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QPixmap solid(QSize size, const QColor& colour) {
    QPixmap p(size);
    p.fill(colour);
    return p;
}

// One button on a dialog, under a palette whose 3-D colours all differ.
class ButtonExTest : public ::testing::Test {
public:
    void SetUp() override {
        saved = QApplication::palette();
        QPalette p = saved;
        p.setColor(QPalette::Button, face);
        p.setColor(QPalette::Light, light);
        p.setColor(QPalette::Midlight, midlight);
        p.setColor(QPalette::Dark, dark);
        p.setColor(QPalette::Shadow, shadow);
        p.setColor(QPalette::Disabled, QPalette::Text, grey);
        QApplication::setPalette(p);
        form = std::make_unique<QDialog>();
        form->move(300, 300);
        // The form's first field takes the focus when it shows.
        new QLineEdit(form.get());
        // Owned by the form, like the line edit, and deleted with it in TearDown before the
        // palette is restored.
        button = new ButtonEx(form.get());
        button->move(10, 10);
    }

    void TearDown() override {
        form.reset();
        QApplication::setPalette(saved);
    }

    // A failed ASSERT returns from this method but not from the test that called it, which then
    // goes on and reports its own failures too.
    void show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each call paints the button afresh, so the pixel shows the state at that moment.
    QColor at(int x, int y) const { return button->grab().toImage().pixelColor(x, y); }

    // Delivers the event directly and at once, without moving the real pointer. which is the
    // button that changed, and held is what is down after the event, so a press names its button
    // in both and a release leaves held empty.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(button->mapToGlobal(pos)), which, held,
                      Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    void move(QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
        mouse(QEvent::MouseMove, pos, Qt::NoButton, held);
    }
    void press(QPoint pos = {20, 12}, Qt::MouseButton which = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, pos, which, which);
    }
    void release(QPoint pos = {20, 12}, Qt::MouseButton which = Qt::LeftButton) {
        mouse(QEvent::MouseButtonRelease, pos, which, Qt::NoButton);
    }
    // Sends just the event: the application's real focus widget stays what it was.
    void focus(bool in) {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(button, &e);
    }

    const QColor face{0xC0, 0xC0, 0xC0};
    const QColor light{0xFF, 0xFF, 0xFF};
    const QColor midlight{0xE0, 0xE0, 0xE0};
    const QColor dark{0x80, 0x80, 0x80};
    const QColor shadow{0x20, 0x20, 0x20};
    const QColor grey{0x70, 0x70, 0x70};
    QPalette saved;
    std::unique_ptr<QDialog> form;
    ButtonEx* button = nullptr;
};

TEST_F(ButtonExTest, EachStatePaintsItsSkinAndTheKeyColourShapesTheControl) {
    const QSize size(60, 24);
    QPixmap up = solid(size, Qt::green);
    {
        // A key-coloured first column is neither drawn nor part of the control.
        QPainter p(&up);
        p.fillRect(0, 0, 1, size.height(), QColor(0, 0, 255));
    }
    button->InitProperties();
    // Without a caption no text can cover the sampled pixels.
    button->SetCaption(QString());
    button->SetAppearance(2);
    button->SetSkin(ButtonEx::Up, up);
    button->SetSkin(ButtonEx::Over, solid(size, Qt::yellow));
    button->SetSkin(ButtonEx::Down, solid(size, Qt::red));
    button->SetSkin(ButtonEx::Focus, solid(size, Qt::magenta));
    button->SetSkin(ButtonEx::Disabled, solid(size, Qt::darkCyan));
    show();
    EXPECT_EQ(button->size(), size);
    EXPECT_FALSE(button->mask().contains(QPoint(0, 5)));
    EXPECT_TRUE(button->mask().contains(QPoint(30, 5)));

    const QPoint sample(30, 2);
    // The grab comes first because it paints the button; the pixel and DrawnState() are then
    // checked for that painting, and the picture is saved under the state's name.
    auto expectSkin = [&](const QColor& colour, int drawn, const char* name) {
        const QImage shot = button->grab().toImage();
        EXPECT_EQ(shot.pixelColor(sample), colour) << name;
        EXPECT_EQ(button->DrawnState(), drawn) << name;
        EXPECT_TRUE(screenshots::save(shot, QStringLiteral("ButtonEx-skin-") + name));
    };
    expectSkin(Qt::green, ButtonEx::Up, "up");
    move({30, 10}); // the first move only starts the exit timer
    expectSkin(Qt::green, ButtonEx::Up, "first-move");
    EXPECT_TRUE(button->ExitTimerActive());
    move({31, 10});
    expectSkin(Qt::yellow, ButtonEx::Over, "over");
    press();
    expectSkin(Qt::red, ButtonEx::Down, "down");
    release();
    // The release goes to the up skin, not back to the over skin, although the pointer has not
    // left.
    expectSkin(Qt::green, ButtonEx::Up, "released");
    focus(true);
    expectSkin(Qt::magenta, ButtonEx::Up, "focus"); // the face turns up into focus by itself
    focus(false);
    button->SetEnabled(false);
    expectSkin(Qt::darkCyan, ButtonEx::Disabled, "disabled");
    // Without its own skin a state shows the up skin.
    button->SetSkin(ButtonEx::Disabled, std::nullopt);
    expectSkin(Qt::green, ButtonEx::Disabled, "disabled-without-own-skin");
}

TEST_F(ButtonExTest, ASkinGivesItsSizeScaledAsTheStoredFormsWere) {
    button->SetAppearance(2);
    button->SetSkin(ButtonEx::Up, solid({300, 60}, Qt::green));
    // 300 pixels are 7938 HIMETRIC; divided by 1.76 and by 15 twips a pixel: 301.
    EXPECT_EQ(button->size(), QSize(301, 60));
    // Empty skin objects take the skin path but give neither size nor mask.
    ButtonEx fresh(form.get());
    // InitProperties leaves empty skin objects, unlike ReadProperties with an empty bag, after
    // which the same appearance draws its own face. So nothing is painted here, and the pixel
    // stays fully transparent.
    fresh.InitProperties();
    fresh.SetAppearance(2);
    EXPECT_EQ(fresh.size(), QSize(80, 24));
    EXPECT_TRUE(fresh.mask().isEmpty());
    EXPECT_EQ(fresh.grab().toImage().pixelColor(1, 1).alpha(), 0);
}

TEST_F(ButtonExTest, DrawnFacesShowTheirEdges) {
    // A raised face has light outside midlight, a pressed one dark outside shadow. Focus on a
    // raised or pressed face puts a black frame around it, which moves the edge one pixel inwards:
    // light or dark is then found at (1, 1). The pixel at (4, 4) lies on the corner of the focus
    // rectangle. The flat face shows no sign of focus, and a value outside the known ones draws no
    // edges at all.
    struct Case {
        const char* name;
        int appearance;
        std::function<void(ButtonExTest&)> act;
        QColor topLeft;
        QColor inner;       // at (1, 1)
        QColor focusCorner; // at (4, 4)
    };
    const Case cases[] = {
        {"raised-up", 1, [](ButtonExTest&) {}, light, midlight, face},
        {"sunken-down", 1, [](ButtonExTest& t) { t.press(); }, dark, shadow, face},
        {"flat-up", 2, [](ButtonExTest&) {}, face, face, face},
        {"flat-over", 2,
         [](ButtonExTest& t) {
             // Two moves are needed, because the first one just starts the exit timer and leaves
             // the face up.
             t.move({5, 5}), t.move({6, 5});
         },
         light, midlight, face},
        {"flat-down", 2, [](ButtonExTest& t) { t.press(); }, dark, shadow, face},
        {"focused-up", 1, [](ButtonExTest& t) { t.focus(true); }, Qt::black, light, Qt::black},
        {"focused-down", 1, [](ButtonExTest& t) { t.focus(true), t.press(); }, Qt::black, dark,
         Qt::black},
        {"focused-flat-up", 2, [](ButtonExTest& t) { t.focus(true); }, face, face, face},
        {"value-out-of-range", 1, [](ButtonExTest& t) { t.button->SetValue(7); }, face, face, face},
    };
    show();
    for (const Case& c : cases) {
        button->ReadProperties(PropertyBag()); // stored without skins, as the scan windows do
        button->SetCaption(QString());
        button->SetAppearance(c.appearance);
        c.act(*this);
        const QImage shot = button->grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(shot.pixelColor(1, 1), c.inner) << c.name;
        EXPECT_EQ(shot.pixelColor(4, 4), c.focusCorner) << c.name;
        EXPECT_TRUE(screenshots::save(shot, QStringLiteral("ButtonEx-face-") + c.name));
        // Undoes a press and a focus the case may have left, so that the next one starts with the
        // button up and unfocused.
        release();
        focus(false);
    }
}

// Value 0 means down and 1 means up. The first press and release latch the button at 0. The second
// press already draws it raised, and its release leaves 1.
TEST_F(ButtonExTest, AToggleLatchesDownAndTheNextPressLetsItUp) {
    button->InitProperties();
    button->SetStyle(1);
    show();
    press();
    EXPECT_EQ(at(0, 0), dark);
    release();
    EXPECT_EQ(at(0, 0), dark) << "latched after the release";
    EXPECT_EQ(button->Value(), 0);
    press();
    EXPECT_EQ(at(0, 0), light) << "up at once";
    release();
    EXPECT_EQ(button->Value(), 1);
    EXPECT_EQ(at(0, 0), light);
}

TEST_F(ButtonExTest, ClicksAccessKeysAndKeysReachTheHostOnce) {
    button->InitProperties();
    // The doubled ampersand stands for a literal one, so the access key is K and not R.
    button->SetCaption(QStringLiteral("&&Rock &Kit"));
    show();
    QSignalSpy clicks(button, &ButtonEx::Click);
    QSignalSpy downs(button, &ButtonEx::MouseDown);
    QSignalSpy ups(button, &ButtonEx::MouseUp);
    QSignalSpy keyDowns(button, &ButtonEx::KeyDown);
    QSignalSpy keyPresses(button, &ButtonEx::KeyPress);
    QSignalSpy keyUps(button, &ButtonEx::KeyUp);

    QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 6));
    ASSERT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    // The first argument is the button, 1 for the left one; the second is the modifier mask, 1 for
    // Shift.
    EXPECT_EQ(downs.at(0).at(0).value<int16_t>(), 1);
    EXPECT_EQ(downs.at(0).at(1).value<int16_t>(), 1);
    // The place is given at 15 twips a pixel: (4, 6) becomes (60, 90).
    EXPECT_FLOAT_EQ(downs.at(0).at(2).toFloat(), 60.0f); // twips
    EXPECT_FLOAT_EQ(downs.at(0).at(3).toFloat(), 90.0f);
    EXPECT_EQ(ups.count(), 1);
    // A right click is no click; a press released elsewhere neither.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(4, 6));
    press();
    release({200, 200});
    EXPECT_EQ(clicks.count(), 1);
    // Left click, right click and the press let go outside make three. MouseDown is raised for
    // each of them, whether or not a click follows.
    EXPECT_EQ(downs.count(), 3);

    // Shortcuts work in the active window, so the form is activated before the access key is sent
    // to it.
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2) << "the access key";
    // Keys are only passed on: Space is no click.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    // Still one, because Alt+K went to the form and raised no KeyDown on the button.
    ASSERT_EQ(keyDowns.count(), 1);
    EXPECT_EQ(keyDowns.at(0).at(0).value<int16_t>(), 32);
    ASSERT_EQ(keyPresses.count(), 1);
    EXPECT_EQ(keyPresses.at(0).at(0).value<int16_t>(), 32);
    EXPECT_EQ(keyUps.count(), 1);

    // Disabled, it raises nothing at all.
    button->SetEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 6));
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(downs.count(), 3);
    EXPECT_EQ(keyDowns.count(), 1);
}

TEST_F(ButtonExTest, EnterAndExitAreRaisedOnceEach) {
    button->InitProperties();
    show();
    QSignalSpy enters(button, &ButtonEx::MouseEnter);
    QSignalSpy exits(button, &ButtonEx::MouseExit);
    QSignalSpy moves(button, &ButtonEx::MouseMove);
    const QPoint inside(20, 12);
    // The real pointer has to be placed as well as the events sent: the exit timer looks at where
    // the pointer is, and move() does not shift it.
    QCursor::setPos(button->mapToGlobal(inside));
    move(inside);
    move(inside + QPoint(1, 0));
    move(inside + QPoint(2, 0));
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(moves.count(), 3);
    QTest::qWait(20); // ticks with the pointer still over the control
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(button->DrawnState(), ButtonEx::Over);

    QCursor::setPos(form->mapToGlobal(QPoint(300, 300)));
    // Lets the event loop run until a tick finds the pointer gone, for at most two seconds. The
    // exit also stops the timer and turns the face up.
    ASSERT_TRUE(exits.wait(2000));
    EXPECT_FALSE(button->ExitTimerActive());
    EXPECT_EQ(button->DrawnState(), ButtonEx::Up);
    // Back over it: one more enter; a move outside the surface raises none.
    move({-5, 3});
    move({-4, 3});
    EXPECT_EQ(enters.count(), 1);
    move(inside);
    EXPECT_EQ(enters.count(), 2);
    // No event loop has run since the wait, so no timer tick can add a second exit here, although
    // the real pointer is still outside the button.
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(ButtonExTest, AccessKeyIsTheCharacterAfterTheFirstSingleAmpersand) {
    // A pair of ampersands is skipped as one literal character. A caption with no single ampersand
    // keeps the previous key, so x stays x, and one that ends in a single ampersand gives the null
    // character.
    struct Case {
        const char* caption;
        QChar previous;
        QChar expected;
    };
    const Case cases[] = {
        {"&Scan", QChar(), QLatin1Char('S')},
        {"Rock && &Roll", QChar(), QLatin1Char('R')},
        {"&&Rock &Kit", QChar(), QLatin1Char('K')},
        {"No key", QLatin1Char('x'), QLatin1Char('x')},
        {"Only &&", QLatin1Char('x'), QLatin1Char('x')},
        {"Ends in &", QLatin1Char('x'), QChar()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonEx::AccessKeyOf(QString::fromLatin1(c.caption), c.previous), c.expected)
            << c.caption;
    button->SetCaption(QStringLiteral("&Go"));
    button->SetCaption(QStringLiteral("Plain"));
    // Setting a caption without an access key leaves the earlier one in force.
    EXPECT_EQ(button->AccessKey(), QLatin1Char('G'));
}

TEST_F(ButtonExTest, APictureStandsLeftAndHighlightsAsASilhouette) {
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        // A red square of 8 pixels within a white border, so that (8, 8) in the picture is red and
        // (1, 1) is white.
        p.fillRect(4, 4, 8, 8, Qt::red);
    }
    button->ReadProperties(PropertyBag()); // no state pictures of its own
    button->SetCaption(QString());
    button->SetPicture(picture);
    button->SetHighlightColor(0x0000FF00); // green
    button->SetHighlightPicture(true);
    show();
    // For a button 24 pixels high the centred top would be 12 - 8 = 4, and the margin of 6 wins.
    const int top = std::max(button->height() / 2 - 8, 6); // never above the margin
    EXPECT_EQ(button->PicturePosition(), QPoint(6, top));
    EXPECT_EQ(at(6 + 8, top + 8), Qt::red);
    EXPECT_EQ(at(6 + 1, top + 1), Qt::white);
    press();
    EXPECT_EQ(button->DrawnState(), ButtonEx::Down);
    // The pressed face moves the picture by one pixel each way, so its red centre is now at (7 +
    // 8, top + 1 + 8), painted in the highlight colour.
    EXPECT_EQ(button->PicturePosition(), QPoint(7, top + 1));
    EXPECT_EQ(at(7 + 8, top + 9), Qt::green);
    EXPECT_TRUE(screenshots::save(button->grab().toImage(), "ButtonEx-silhouette-down"));
    release();
    button->SetEnabled(false);
    EXPECT_EQ(at(6 + 8, top + 8), grey) << "disabled: a grey silhouette";
    // A state picture of its own is not shown for a drawn disabled face.
    button->SetPictureDisabled(solid({16, 16}, Qt::yellow));
    button->SetHighlightPicture(false);
    button->SetValue(1);
    // Neither yellow nor grey: with highlighting off, the drawn disabled face shows the normal
    // picture in its own colours.
    EXPECT_EQ(at(6 + 8, top + 8), Qt::red);
}

TEST_F(ButtonExTest, PropertiesLoadAndSave) {
    button->InitProperties();
    PropertyBag bag;
    button->WriteProperties(bag);
    // Freshly set properties all equal their defaults, and a default is not written.
    EXPECT_TRUE(bag.Keys().isEmpty()) << bag.Keys().join(',').toStdString();

    // As a scan window stores its tool buttons, keys in lower case.
    PropertyBag stored;
    stored.WriteProperty(QStringLiteral("caption"), QStringLiteral("&Scan"));
    stored.WriteProperty(QStringLiteral("appearance"), 2);
    stored.WriteProperty(QStringLiteral("forecolor"), 255);
    stored.WriteProperty(QStringLiteral("style"), 1);
    stored.WriteProperty(QStringLiteral("value"), 0);
    stored.WriteProperty(QStringLiteral("picture"), QVariant::fromValue(solid({8, 8}, Qt::red)));
    // A child of the form that lives on the stack: it is destroyed when the test body ends, before
    // TearDown deletes the form.
    ButtonEx loaded(form.get());
    loaded.ReadProperties(stored);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("&Scan"));
    EXPECT_EQ(loaded.AccessKey(), QLatin1Char('S'));
    EXPECT_EQ(loaded.Appearance(), 2);
    EXPECT_EQ(loaded.ForeColor(), 255u);
    // Follows from the stored style 1 together with value 0, without any press.
    EXPECT_EQ(loaded.DrawnState(), ButtonEx::Down) << "a latched toggle";
    ASSERT_TRUE(loaded.PictureUp().has_value());
    // A missing state picture stays empty and is not filled from the up picture.
    EXPECT_FALSE(loaded.PictureDown().has_value());
    EXPECT_TRUE(loaded.Enabled());

    PropertyBag again;
    loaded.WriteProperties(again);
    QStringList keys = again.Keys();
    keys.sort();
    // The keys read in lower case are written back in their proper spelling. Value appears because
    // 0 is not its default.
    EXPECT_EQ(keys,
              (QStringList{"Appearance", "Caption", "ForeColor", "Picture", "Style", "Value"}));
    // An out-of-range pointer is stored, then refused.
    EXPECT_THROW(loaded.SetMousePointer(70000), std::overflow_error);
    EXPECT_EQ(loaded.MousePointer(), 70000);
}

} // namespace
