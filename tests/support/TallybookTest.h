#pragma once

#include "RecordingLauncher.h"
#include "RecordingPresenter.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <memory>

// The base of every test: a temporary home and a recording presenter that
// fails the test on an unscripted choice box.
class TallybookTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPresenter& boxes() { return *m_presenter; }
    TempHome& home() { return *m_home; }
    // The workbooks shown; no program is started in a test.
    RecordingLauncher& launches() { return *m_launcher; }

private:
    std::unique_ptr<TempHome> m_home;
    RecordingPresenter* m_presenter = nullptr;
    std::unique_ptr<ui::Presenter> m_previous;
    RecordingLauncher* m_launcher = nullptr;
    std::unique_ptr<desktop::Launcher> m_previousLauncher;
};
