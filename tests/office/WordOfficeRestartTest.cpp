#include "OfficeSteps.h"
#include "ProgramBesideOffice.h"

#include "app/integration/clsWord.h"
#include "controls/interproc/InterProc.h"
#include "controls/msghook/Windows.h"
#include "platform/office/LibreOfficeWord.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>

namespace {

const QString kCaption = QStringLiteral("Tallybook Document Management Shell");
constexpr int kOffices = 10;

// Writer started again at once after the last one ended, as a user who
// closes one document and double-clicks the next: each new office is its
// own, and a click of its card button either brings the card of its document
// or is answered as failed with the reason; none is dropped.
class WordOfficeRestartTest : public ProgramBesideOffice {
protected:
    void SetUp() override {
        ProgramBesideOffice::SetUp();
        // What the main window does with the card button: the card of the
        // active document.
        QObject::connect(word.get(), &clsWord::CustomWordButtonClicked, [this](Variant& b) {
            if (b.toInt() == 1 && word->OpenDocCount() > 0)
                cards << word->ActiveDocPath();
        });
    }

    // The office quits; its launcher ends with it.
    void endOffice() {
        const Ran quit = inOffice(kTerminateOffice, pipe);
        ASSERT_EQ(quit.exitCode, 0) << quit.error.toStdString();
        ASSERT_TRUE(waitFor([&] { return office->state() == QProcess::NotRunning; }, 60000));
    }

    Ran click(const QString& document) {
        return runServing(QStringLiteral(TALLYBOOK_SEND),
                          {"--message", "1081", "--lparam", "1", "--caption", kCaption, document});
    }

    QStringList cards;
};

TEST_F(WordOfficeRestartTest, EachOfficeStartedAtOnceIsAttachedAndNoClickIsDropped) {
    QDir().mkpath(home().path("docs"));
    // The attach poll runs from here on.
    word->SubClassWordApplication();
    QStringList refusals;
    for (int n = 1; n <= kOffices; ++n) {
        SCOPED_TRACE(n);
        const QString document = home().path(QStringLiteral("docs/Letter %1.txt").arg(n));
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Letter\n");
        f.close();
        startOffice({document});
        // Clicked until the program acts on it; each click it cannot act on
        // says why.
        bool carded = false;
        const QDeadlineTimer deadline(120000);
        while (!carded && !deadline.hasExpired()) {
            cards.clear();
            const Ran sent = click(document);
            if (sent.exitCode == 0) {
                EXPECT_TRUE(waitFor([&] { return !cards.isEmpty(); }, 20000))
                    << "a click taken brings a card";
                EXPECT_EQ(cards, QStringList{document});
                carded = !cards.isEmpty();
                continue;
            }
            EXPECT_EQ(sent.exitCode, 1);
            EXPECT_TRUE(sent.error.contains("Tallybook")) << sent.error.toStdString();
            refusals << sent.error;
            waitFor([] { return false; }, 250);
        }
        ASSERT_TRUE(carded) << "the office was never attached; refusals: "
                            << refusals.join('\n').toStdString();
        endOffice();
    }
    // The reasons given are the program's own, not a failed delivery.
    for (const QString& refusal : refusals)
        EXPECT_FALSE(refusal.contains("not delivered")) << refusal.toStdString();
}

} // namespace
