#pragma once

#include "MenuFixtureForm.h"
#include "TallybookTest.h"

#include "controls/menuskin/ctlMenuSkin.h"

#include <memory>

// A fixture form with its skin, made as a host makes it: the skin reads the
// form's stored properties (none here) and converts the bar.
class SkinnedFormTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        form = std::make_unique<MenuFixtureForm>();
        skin = new ctlMenuSkin(form.get());
    }
    void TearDown() override {
        form.reset();
        TallybookTest::TearDown();
    }

    std::unique_ptr<MenuFixtureForm> form;
    // Owned by the form.
    ctlMenuSkin* skin = nullptr;
};
