#include "DatabaseTemplate.h"
#include "RecordingLauncher.h"
#include "TempHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may touch the developer's own folders.
    TempHome processHome;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nor may it start a spreadsheet program, fixture or not.
    desktop::setLauncher(std::make_unique<RecordingLauncher>());
    if (const std::optional<int> made = database_template::runMakerIfAsked())
        return *made;
    return RUN_ALL_TESTS();
}
