#pragma once

#include "PaneFixture.h"

#include "tests/support/ScriptedTwain.h"

#include <QString>

#include <cstdint>
#include <memory>

// The main window on both engines with the scripted scanner installed, for
// the scan entries that file pages as links of a folder.
class ScanEntryFixture : public PaneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder whose scan directory is a folder of the test.
    QString scanFolder(int32_t id, const QString& name);

    ScriptedTwain* twain = nullptr;

private:
    std::unique_ptr<ScriptedTwainInstalled> m_twain;
};
