#pragma once

#include "TallybookTest.h"

#include "app/integration/clsWord.h"
#include "controls/interproc/InterProc.h"

#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <memory>

// The program's main window, with the receiver of the buttons' messages and
// one clsWord, beside offices the test starts itself on the session's
// profile and pipe (under lo_restarts.sh). An office still running at the
// end is ended.
class ProgramBesideOffice : public TallybookTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A headless office on the session's profile that opens the program's
    // pipe, with the documents to open.
    void startOffice(const QStringList& documents = {});

    QString pipe;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<InterProc> messenger;
    std::unique_ptr<clsWord> word;
    std::unique_ptr<QProcess> office;
};
