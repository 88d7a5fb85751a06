#include "TallybookTest.h"

#include "platform/core/GlobalsReset.h"

void TallybookTest::SetUp() {
    m_home = std::make_unique<TempHome>();
    // Every case starts from the program's start values, whatever ran before.
    globals::resetAll();
    auto presenter = std::make_unique<RecordingPresenter>();
    m_presenter = presenter.get();
    m_previous = ui::setPresenter(std::move(presenter));
    auto launcher = std::make_unique<RecordingLauncher>();
    m_launcher = launcher.get();
    m_previousLauncher = desktop::setLauncher(std::move(launcher));
}

void TallybookTest::TearDown() {
    // What a case changed goes before its home does.
    globals::resetAll();
    EXPECT_EQ(m_presenter->pendingAnswers(), 0) << "scripted answers left unused";
    ui::setPresenter(std::move(m_previous));
    m_presenter = nullptr;
    desktop::setLauncher(std::move(m_previousLauncher));
    m_launcher = nullptr;
    m_home.reset();
}
