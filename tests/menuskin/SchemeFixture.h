#pragma once

#include "TallybookTest.h"

#include "controls/menuskin/IMenuSkinDisplay.h"

#include <QApplication>

#include <QColor>
#include <QPalette>

#include <memory>

namespace menuskin {

// A screen of a chosen depth with a chosen desktop high-contrast setting.
class FixedDisplay : public IMenuSkinDisplay {
public:
    int ColorDepth() const override { return depth; }
    bool DesktopHighContrast() const override { return highContrast; }
    int depth = 32;
    bool highContrast = false;
};

// The classic palette: highlight &H6A240A, window &HFFFFFF, button face
// &HC8D0D4 (values are &HBBGGRR).
inline QPalette classicPalette() {
    QPalette p;
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    p.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
    return p;
}

// A test on the classic palette and a 32-bit screen of its own; the form it
// makes goes first at the end.
template <typename Form> class SchemedTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_palette = QApplication::palette();
        QApplication::setPalette(classicPalette());
        SetDisplay(display);
    }
    void TearDown() override {
        form.reset();
        SetDisplay(nullptr);
        QApplication::setPalette(m_palette);
        TallybookTest::TearDown();
    }

    std::shared_ptr<FixedDisplay> display = std::make_shared<FixedDisplay>();
    std::unique_ptr<Form> form;

private:
    QPalette m_palette;
};

} // namespace menuskin
