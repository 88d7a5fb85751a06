#include "OfficeSteps.h"
#include "ProgramBesideOffice.h"

#include "app/integration/clsWord.h"
#include "controls/interproc/InterProc.h"
#include "controls/msghook/Windows.h"
#include "platform/office/LibreOfficeWord.h"
#include "platform/office/OfficeProcesses.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>

#include <csignal>

namespace {

// The user's click as the office runs it: the toolbar button's command
// dispatched to the document's window on the office's main thread. Prints
// when the click started (ms since the epoch) and what the macro returned:
// empty when the program took the click, else the reason it showed.
const char* const kClickOnMainThread = R"(
import json, threading, time, unohelper
from com.sun.star.awt import XCallback
url = uno.systemPathToFileUrl(sys.argv[2])
docs = desktop.getComponents().createEnumeration()
doc = None
while docs.hasMoreElements():
    d = docs.nextElement()
    if d.getURL() == url:
        doc = d
script = ("vnd.sun.star.script:WordAddIn3.oxt|Scripts|python|tallybook_word.py$%s"
          "?language=Python&location=user:uno_packages&tag=Tallybook%%20Button" % sys.argv[3])
outcome = {}
done = threading.Event()
class Click(unohelper.Base, XCallback):
    def notify(self, data):
        try:
            outcome["started"] = int(time.time() * 1000)
            frame = doc.getCurrentController().getFrame()
            helper = ctx.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.DispatchHelper", ctx)
            done_ = helper.executeDispatch(frame, script, "", 0, ())
            outcome["reason"] = done_.Result if isinstance(done_.Result, str) else repr(done_)
            outcome["ended"] = int(time.time() * 1000)
        except Exception as e:
            outcome["error"] = repr(e)
        finally:
            done.set()
ctx.ServiceManager.createInstanceWithContext("com.sun.star.awt.AsyncCallback", ctx).addCallback(
    Click(), None)
if not done.wait(60):
    outcome["error"] = "the office's main thread never ran the click"
print(json.dumps(outcome))
)";

const char* const kCloseDocument = R"(
url = uno.systemPathToFileUrl(sys.argv[2])
docs = desktop.getComponents().createEnumeration()
while docs.hasMoreElements():
    d = docs.nextElement()
    if d.getURL() == url:
        d.close(True)
)";

// The user's quit (Ctrl+Q), after the seconds given: the quit command
// dispatched to a window of the office, which ends itself from its main
// thread.
const char* const kQuitLikeTheUser = R"(
import time
time.sleep(float(sys.argv[2]))
helper = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
helper.executeDispatch(desktop.getFrames().getByIndex(0), ".uno:Quit", "_self", 0, ())
)";

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The program beside offices the test starts: each card the program would
// show is noted with the time it came.
class WordButtonInOfficeTest : public ProgramBesideOffice {
protected:
    void SetUp() override {
        ProgramBesideOffice::SetUp();
        QObject::connect(word.get(), &clsWord::CustomWordButtonClicked,
                         [this](Variant& b, const QString& document) {
                             if (b.toInt() == 1)
                                 cards << Card{document, nowMs()};
                         });
        QDir().mkpath(home().path("docs"));
    }

    QString document(const QString& name) {
        const QString path = home().path("docs/" + name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("A letter\n");
        return path;
    }

    // A headless office with the program's pipe open.
    void officeOnPipe() {
        ASSERT_NO_FATAL_FAILURE(startOffice());
        ASSERT_TRUE(waitFor([&] { return officeProcess().Known(); }, 60000))
            << "the office never opened its pipe";
    }

    void attach() {
        ASSERT_TRUE(waitFor(
            [&] { return word->IsWordSubclassed() || word->SubClassWordApplication(); }, 60000))
            << "the program never attached the office";
    }

    // A headless office with the program's pipe, attached by the program.
    void attachedOffice() {
        ASSERT_NO_FATAL_FAILURE(officeOnPipe());
        ASSERT_NO_FATAL_FAILURE(attach());
    }

    // The office's own process (not its launcher): the one on the pipe.
    office::WordProcess officeProcess() {
        return office::DefaultWordConnector()->ListeningProcess();
    }

    void open(const QString& path) {
        const Ran ran = inOffice(kLoadDocument, pipe, {path, "shown"});
        ASSERT_EQ(ran.exitCode, 0) << ran.error.toStdString();
    }

    void close(const QString& path) {
        const Ran ran = inOffice(kCloseDocument, pipe, {path});
        ASSERT_EQ(ran.exitCode, 0) << ran.error.toStdString();
    }

    // The card button clicked in the office on that document: the macro's
    // answer, and the card's delay after the macro started (-1: no card
    // within 10 s).
    struct Click {
        QString reason;
        qint64 cardMs = -1;
    };
    Click clickCard(const QString& path) {
        cards.clear();
        const Ran ran = inOffice(kClickOnMainThread, pipe, {path, "OnCardButtonClicked"});
        const QJsonObject out = QJsonDocument::fromJson(ran.output.toUtf8()).object();
        Click click;
        if (out.contains("error") || !out.contains("started")) {
            click.reason = "the click did not run: " + out.value("error").toString() + ran.error;
            return click;
        }
        click.reason = out.value("reason").toString();
        waitFor([&] { return !cards.isEmpty(); }, 10000);
        if (!cards.isEmpty() && cards.front().document == path)
            click.cardMs = cards.front().at - qint64(out.value("started").toDouble());
        return click;
    }

    struct Card {
        QString document;
        qint64 at = 0;
    };
    QList<Card> cards;
};

// Ten documents opened and closed back to back, each clicked once, names
// Latin and Cyrillic: each click brings its card within two seconds, and the
// macro, waiting on the office's main thread, hears that it was taken.
TEST_F(WordButtonInOfficeTest, EachClickOnTheOfficesMainThreadBringsItsCardAtOnce) {
    ASSERT_NO_FATAL_FAILURE(attachedOffice());
    for (int n = 1; n <= 10; ++n) {
        const QString name =
            n % 2 ? QStringLiteral("Letter %1.odt").arg(n) : QStringLiteral("Письмо %1.odt").arg(n);
        SCOPED_TRACE(name.toStdString());
        const QString path = document(name);
        ASSERT_NO_FATAL_FAILURE(open(path));
        const Click click = clickCard(path);
        EXPECT_EQ(click.reason.toStdString(), "");
        EXPECT_GE(click.cardMs, 0) << "no card of the document";
        EXPECT_LT(click.cardMs, 2000);
        ASSERT_NO_FATAL_FAILURE(close(path));
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// Killed, the office leaves its objects in the program; the next office is
// attached and its first click brings the card.
TEST_F(WordButtonInOfficeTest, AfterTheOfficeWasKilledTheNextOfficesClickBringsItsCard) {
    ASSERT_NO_FATAL_FAILURE(attachedOffice());
    const QString first = document("before.odt");
    ASSERT_NO_FATAL_FAILURE(open(first));
    ASSERT_EQ(clickCard(first).reason.toStdString(), "");
    const office::WordProcess killed = officeProcess();
    ASSERT_TRUE(killed.Known());
    ::kill(pid_t(killed.pid), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return office->state() == QProcess::NotRunning; }, 20000));
    ASSERT_NO_FATAL_FAILURE(attachedOffice());
    ASSERT_NE(officeProcess(), killed);
    const QString next = document("after.odt");
    ASSERT_NO_FATAL_FAILURE(open(next));
    const Click click = clickCard(next);
    EXPECT_EQ(click.reason.toStdString(), "");
    EXPECT_GE(click.cardMs, 0) << "no card of the document";
    EXPECT_LT(click.cardMs, 2000);
}

// The office quits (as by Ctrl+Q) while the program is in a call into it,
// twenty times: during the attach's calls (its extension, its toolbar), and
// during document reads. The call is given up, no new connection reaches the
// office on its way out, and its process is gone within five seconds of its
// quit, each time.
TEST_F(WordButtonInOfficeTest, AnOfficeQuittingDuringACallIsNeverHeldAtItsExit) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NO_FATAL_FAILURE(officeOnPipe());
        const QString path = document(QStringLiteral("quit %1.odt").arg(n));
        ASSERT_NO_FATAL_FAILURE(open(path));
        const office::WordProcess run = officeProcess();
        ASSERT_TRUE(run.Known());
        // Odd rounds quit while the program attaches, even ones once it has;
        // the quit comes a little later from round to round, so that it
        // meets different calls.
        if (n % 2 == 0) {
            ASSERT_NO_FATAL_FAILURE(attach());
        }
        QProcess quit;
        quit.start(
            QStringLiteral("/usr/bin/python3"),
            inOfficeArguments(kQuitLikeTheUser, pipe, {QString::number(double(n % 5) * 0.15)}));
        ASSERT_TRUE(quit.waitForStarted());
        // Calls one after another until the office is gone: the attach's
        // (the extension's, the toolbar's) and document reads, and attaches
        // tried while it ends. The quit meets them.
        qint64 quitAt = 0;
        const QDeadlineTimer deadline(60000);
        while (office::OfficeProcesses::StartTime(run.pid) == run.started &&
               !deadline.hasExpired()) {
            word->SubClassWordApplication();
            word->getActiveDocText();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!quitAt && quit.state() == QProcess::NotRunning)
                quitAt = nowMs();
            if (quitAt && nowMs() - quitAt > 5000)
                break;
        }
        if (!quitAt)
            quitAt = nowMs();
        EXPECT_NE(office::OfficeProcesses::StartTime(run.pid), run.started)
            << "the office is still there " << nowMs() - quitAt << " ms after its quit";
        if (office::OfficeProcesses::StartTime(run.pid) == run.started) {
            ::kill(pid_t(run.pid), SIGKILL);
            return;
        }
        ASSERT_TRUE(waitFor([&] { return office->state() == QProcess::NotRunning; }, 20000));
        // The program lets the office go and looks for the next.
        ASSERT_TRUE(waitFor([&] { return !word->IsWordSubclassed(); }, 10000));
    }
}

} // namespace
