#pragma once

#include "platform/twain/Page.h"
#include "tests/support/ScriptedTwain.h"
#include "tests/support/TallybookTest.h"

#include <memory>

// A test home with the scripted library installed; by the end of a case
// every page it handed out has been released.
class ScriptedTwainTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_installed = std::make_unique<ScriptedTwainInstalled>();
        twain = &**m_installed;
    }
    void TearDown() override {
        m_installed.reset();
        EXPECT_EQ(twain::Page::liveCount(), 0) << "a page was never released";
        TallybookTest::TearDown();
    }

    ScriptedTwain* twain = nullptr;

private:
    std::unique_ptr<ScriptedTwainInstalled> m_installed;
};
