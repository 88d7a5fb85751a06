/*
 * Sets up the program's side of the office tests in one process: a titled window, the receiver of
 * the buttons' messages and a clsWord tied to that window. No office runs until a test calls
 * startOffice, which uses the same pipe name and profile from the environment. Teardown asks a
 * running office to end over that pipe, and kills it only after a wait.
 */
#include "ProgramBesideOffice.h"

#include "OfficeSteps.h"

#include "controls/msghook/Windows.h"
#include "platform/office/LibreOfficeWord.h"

void ProgramBesideOffice::SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("TALLYBOOK_LO_PROFILE"))
        GTEST_SKIP() << "runs under lo_restarts.sh";
}

void ProgramBesideOffice::SetUp() {
    TallybookTest::SetUp();
    pipe = qEnvironmentVariable("TALLYBOOK_WORD_PIPE");
    // The office's macros find the window where the office looks.
    home().set("XDG_RUNTIME_DIR", qEnvironmentVariable("TALLYBOOK_LO_RUNTIME"));
    home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Tallybook Document Management Shell"));
    messenger = std::make_unique<InterProc>();
    messenger->Start(window.get());
    ASSERT_TRUE(messenger->HasEndpoint());
    word = std::make_unique<clsWord>(office::DefaultWordConnector());
    word->SetProgramFolder(QStringLiteral(TALLYBOOK_PROGRAM_DIR));
    word->SetParent(msghook::HandleOf(window.get()));
}

void ProgramBesideOffice::TearDown() {
    // Goes first, since it was given the window's handle as its parent; the messenger also goes
    // before the window it was started on.
    word.reset();
    // Null when the test started no office or setup stopped early.
    if (office && office->state() != QProcess::NotRunning) {
        inOffice(kTerminateOffice, pipe);
        if (!office->waitForFinished(20000))
            office->kill();
    }
    office.reset();
    messenger.reset();
    window.reset();
    TallybookTest::TearDown();
}

void ProgramBesideOffice::startOffice(const QStringList& documents) {
    // Replacing an earlier QProcess destroys it, which kills an office still running.
    office = std::make_unique<QProcess>();
    office->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    office->start(
        QStringLiteral("soffice"),
        QStringList{"--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                    "-env:UserInstallation=file://" + qEnvironmentVariable("TALLYBOOK_LO_PROFILE"),
                    QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe)} +
            documents);
    // Confirms only the launch; the pipe opens later, so callers wait for it before connecting.
    ASSERT_TRUE(office->waitForStarted());
}
