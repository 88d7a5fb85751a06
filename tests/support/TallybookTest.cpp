#include "TallybookTest.h"

void TallybookTest::SetUp() {
    m_home = std::make_unique<TempHome>();
    auto presenter = std::make_unique<RecordingPresenter>();
    m_presenter = presenter.get();
    m_previous = ui::setPresenter(std::move(presenter));
}

void TallybookTest::TearDown() {
    EXPECT_EQ(m_presenter->pendingAnswers(), 0) << "scripted answers left unused";
    ui::setPresenter(std::move(m_previous));
    m_presenter = nullptr;
    m_home.reset();
}
