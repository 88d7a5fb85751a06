/*
 * Runs the Google Test suite under one application object with a RecordingLauncher installed.
 */
#include "RecordingLauncher.h"
#include "TempHome.h"

#include "controls/msghook/HookApplication.h"

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TempHome processHome;
    // The platform is settled before the application object is built, because Qt reads it then; a
    // value already set wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    msghook::HookApplication app(argc, argv);
    desktop::setLauncher(std::make_unique<RecordingLauncher>());
    return RUN_ALL_TESTS();
}
