#include "OfficeSteps.h"
#include "TallybookTest.h"

#include "app/integration/MSwordSubClass.h"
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

const QStringList kTags{"Tallybook Button", "PdfFactoryButton", "ScannImageButton"};

// A few lines of Python-UNO that play the user in the office.
const char* kRunMacro = R"(
factory = ctx.ServiceManager.createInstanceWithContext(
    "com.sun.star.script.provider.MasterScriptProviderFactory", ctx)
provider = factory.createScriptProvider("")
url = ("vnd.sun.star.script:WordAddIn3.oxt|Scripts|python|tallybook_word.py$%s"
       "?language=Python&location=user:uno_packages" % sys.argv[2])
provider.getScript(url).invoke((), (), ())
)";

// Each button of the "Tallybook" toolbar as the office reads it: its label
// and the drawing flags set in its style, by the office's own names. With
// "as-before" first, the buttons are given the style an earlier copy of the
// program wrote (icon and drop-down) and stored.
const char* kButtonStyles = R"(
import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.ui import ItemStyle
flags = ("ICON", "TEXT", "DROP_DOWN", "DROPDOWN_ONLY")
ui = ctx.getValueByName("/singletons/com.sun.star.ui.theModuleUIConfigurationManagerSupplier") \
    .getUIConfigurationManager("com.sun.star.text.TextDocument")
for info in ui.getUIElementsInfo(3):
    bar = {p.Name: p.Value for p in info}
    if bar.get("UIName") != "Tallybook":
        continue
    settings = ui.getSettings(bar["ResourceURL"], True)
    for i in range(settings.getCount()):
        item = {p.Name: p.Value for p in settings.getByIndex(i)}
        if sys.argv[2:] == ["as-before"]:
            item["Style"] = ItemStyle.ICON | ItemStyle.DROP_DOWN
            props = []
            for name, value in item.items():
                props.append(PropertyValue())
                props[-1].Name, props[-1].Value = name, value
            uno.invoke(settings, "replaceByIndex",
                       (i, uno.Any("[]com.sun.star.beans.PropertyValue", tuple(props))))
            continue
        style = item.get("Style", 0)
        print(item.get("Label"), *[f for f in flags
                                   if style & getattr(ItemStyle, f) == getattr(ItemStyle, f)])
    if sys.argv[2:] == ["as-before"]:
        ui.replaceSettings(bar["ResourceURL"], settings)
        ui.store()
)";

// Runs Python-UNO in the office while this process keeps serving its
// windows; what went wrong, or nothing.
QString python(const char* code, const QStringList& pipeAndArgs) {
    const Ran ran = inOffice(code, pipeAndArgs.front(), pipeAndArgs.mid(1));
    return ran.exitCode == 0 ? QString() : ran.error;
}

// One office for the whole run, in the order a user meets it: each test
// builds on what the earlier ones left.
class WordLibreOfficeTest : public TallybookTest {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("TALLYBOOK_WORD_PIPE"))
            GTEST_SKIP() << "runs under lo_session.sh";
    }

    void SetUp() override {
        TallybookTest::SetUp();
        pipe = qEnvironmentVariable("TALLYBOOK_WORD_PIPE");
        // The office's macros find the window where the office looks.
        home().set("XDG_RUNTIME_DIR", qEnvironmentVariable("TALLYBOOK_LO_RUNTIME"));
        home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
        home().set("TALLYBOOK_HOME", sharedHome());
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Tallybook Document Management Shell"));
        messenger = std::make_unique<InterProc>();
        messenger->Start(window.get());
        ASSERT_TRUE(messenger->HasEndpoint());
        hWnd = msghook::HandleOf(window.get());
        word = std::make_unique<clsWord>(office::DefaultWordConnector());
        word->SetProgramFolder(QStringLiteral(TALLYBOOK_PROGRAM_DIR));
        word->SetParent(hWnd);
        QObject::connect(word.get(), &clsWord::OpenDocListChanged, [this] { events << "list"; });
        QObject::connect(word.get(), &clsWord::StatusChanged,
                         [this](const QString& text) { events << "status:" + text; });
        QObject::connect(word.get(), &clsWord::CustomWordButtonClicked,
                         [this](Variant& b, const QString& document) {
                             events << QStringLiteral("button:%1 %2").arg(b.toInt()).arg(document);
                         });
    }

    void TearDown() override {
        word.reset();
        messenger.reset();
        window.reset();
        TallybookTest::TearDown();
    }

    // The startup folder and the add-in stay between the tests of the run.
    static QString sharedHome() {
        static QString path = qEnvironmentVariable("TALLYBOOK_LO_RUNTIME") + "/home";
        return path;
    }

    // A document of the test's home written and opened in front in the
    // office, as the one the user works on.
    QString openShown(const QString& name, const QByteArray& text) {
        const QString path = home().path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_EQ(python(kLoadDocument, {pipe, path, "shown"}).toStdString(), "");
        return path;
    }

    QStringList tallybookTags(office::IWordApplication& app) {
        QStringList tags;
        for (const auto& c : app.Controls(QStringLiteral("Tallybook")))
            tags << c.tag;
        return tags;
    }

    QString pipe;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<InterProc> messenger;
    int32_t hWnd = 0;
    std::unique_ptr<clsWord> word;
    QStringList events;
};

TEST_F(WordLibreOfficeTest, AttachesAndInstallsTheExtensionOnce) {
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_EQ(word->Version, "Unknown Word Version") << "LibreOffice is none of the four";
    EXPECT_TRUE(word->VBEInstalled()) << "the Python script provider is installed";

    auto connector = office::DefaultWordConnector();
    auto app = connector->GetRunningApplication();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->Version().startsWith("7.") || app->Version().startsWith("2"))
        << app->Version().toStdString();
    int copies = 0;
    for (const auto& a : app->AddIns())
        copies += a.name == "WordAddIn3.oxt" && a.installed;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(app->CommandBarNames().count("Tallybook"), 1);
    EXPECT_EQ(tallybookTags(*app), kTags);
    EXPECT_TRUE(QFile::exists(sharedHome() + "/word-startup/WordAddIn3.oxt"));
}

TEST_F(WordLibreOfficeTest, TheToolbarIsBuiltAgainAfterItsButtonsWereDeleted) {
    ASSERT_TRUE(word->SubClassWordApplication());
    word->UnSubclassWord();
    auto app = office::DefaultWordConnector()->GetRunningApplication();
    ASSERT_TRUE(app);
    EXPECT_TRUE(tallybookTags(*app).isEmpty()) << "the bar stays without its buttons";
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_EQ(tallybookTags(*app), kTags);
    EXPECT_EQ(app->CommandBarNames().count("Tallybook"), 1);
}

// A windowed Writer draws what the style says: the icon with its caption,
// and no drop-down arrow that would open nothing; buttons an earlier copy
// made with that arrow are mended when the program attaches.
TEST_F(WordLibreOfficeTest, TheButtonsShowTheirIconAndCaptionWithoutADropDown) {
    const std::string expected = "Document Card ICON TEXT\n"
                                 "Print to Pdf Factory ICON TEXT\n"
                                 "Insert Scanned Image ICON TEXT";
    for (const bool earlierCopy : {false, true}) {
        SCOPED_TRACE(earlierCopy ? "made by an earlier copy" : "made now");
        ASSERT_TRUE(word->SubClassWordApplication());
        if (earlierCopy) {
            ASSERT_EQ(python(kButtonStyles, {pipe, "as-before"}).toStdString(), "");
            // The buttons are there: the program only shows them again.
            ASSERT_TRUE(word->SubClassWordApplication());
        }
        const Ran ran = inOffice(kButtonStyles, pipe);
        ASSERT_EQ(ran.exitCode, 0) << ran.error.toStdString();
        EXPECT_EQ(ran.output.trimmed().toStdString(), expected);
    }
}

TEST_F(WordLibreOfficeTest, TheExtensionStaysAfterADetachAndGoesWithTheOption) {
    const auto installed = [](office::IWordApplication& app) {
        int copies = 0;
        for (const auto& a : app.AddIns())
            copies += a.name == "WordAddIn3.oxt" && a.installed;
        return copies;
    };
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_TRUE(word->SubClassWordApplication());
    auto app = office::DefaultWordConnector()->GetRunningApplication();
    ASSERT_TRUE(app);
    // The program's exit, or Writer quitting.
    word->UnSubclassWord();
    EXPECT_EQ(installed(*app), 1) << "a Writer started later opens the program's pipe";
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_TRUE(word->SubClassWordApplication());
    // The option switched off.
    word->UnSubclassWord(true);
    EXPECT_EQ(installed(*app), 0);
    // Back for the tests that follow.
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_EQ(installed(*app), 1);
}

TEST_F(WordLibreOfficeTest, AMovedSenderIsWrittenIntoTheExtensionAndReached) {
    ASSERT_TRUE(word->SubClassWordApplication());
    // The program moved: its sender runs from elsewhere now.
    const QString ran = home().path("moved/ran");
    const QString moved = home().path("moved/tallybook-send");
    QDir().mkpath(home().path("moved"));
    QFile wrapper(moved);
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    wrapper.write(QStringLiteral("#!/bin/sh\necho ran >> '%1'\nexec '%2' \"$@\" 2>>'%1'\n")
                      .arg(ran, QStringLiteral(TALLYBOOK_SEND))
                      .toUtf8());
    wrapper.close();
    wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    home().set("TALLYBOOK_SEND", moved);
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    events.clear();
    EXPECT_EQ(python(kRunMacro, {pipe, "OnCardButtonClicked"}).toStdString(), "");
    QFile sent(ran);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly)) << "Writer runs the sender the program names now";
    // No document is open yet: the program, reached, answers why it cannot
    // act, and raises nothing.
    EXPECT_TRUE(QString::fromUtf8(sent.readAll())
                    .contains(clsWord::RefusalText(clsWord::Refusal::NoDocument)));
    EXPECT_TRUE(events.filter("button:1").isEmpty()) << events.join('|').toStdString();
}

TEST_F(WordLibreOfficeTest, ALoadedDocumentIsListedAndActive) {
    ASSERT_TRUE(word->SubClassWordApplication());
    const QString path = home().path("report.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Quarterly report\n");
    f.close();
    events.clear();
    EXPECT_EQ(python(kLoadDocument, {pipe, path}).toStdString(), "");
    EXPECT_TRUE(waitFor([&] { return events.contains("list"); })) << events.join('|').toStdString();
    EXPECT_EQ(word->OpenDocCount(), 1);
    EXPECT_EQ(word->ActiveDocPath(), path);
    EXPECT_TRUE(word->getActiveDocText().contains("Quarterly report"));
    EXPECT_TRUE(events.contains("status:Active document changed to: " + path))
        << events.join('|').toStdString();
}

// The macro names the office's current document to the program.
TEST_F(WordLibreOfficeTest, TheCardMacroReachesTheMainWindow) {
    ASSERT_TRUE(word->SubClassWordApplication());
    const QString path = openShown("current.txt", "The document in front\n");
    events.clear();
    EXPECT_EQ(python(kRunMacro, {pipe, "OnCardButtonClicked"}).toStdString(), "");
    EXPECT_TRUE(waitFor([&] { return events.contains("button:1 " + path); }))
        << events.join('|').toStdString();
}

TEST_F(WordLibreOfficeTest, AnUnknownPrinterIsRefusedAndThePrinterStays) {
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_GT(word->OpenDocCount(), 0) << "needs the document of the earlier test";
    auto app = office::DefaultWordConnector()->GetRunningApplication();
    ASSERT_TRUE(app);
    const QString before = app->ActivePrinter();
    word->ExecutePrintButton(QStringLiteral("No Such Printer 42"));
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().texts().front().startsWith(
        "LibreOffice Writer refused the request (to change its printer): There is a printer "
        "error: no printer named \"No Such Printer 42\"."))
        << boxes().lastText().toStdString();
    EXPECT_EQ(app->ActivePrinter(), before);
}

// Whether the document of that path is modified, as the office says;
// with "change" as the third argument, the user types into it first.
const char* kModified = R"(
url = uno.systemPathToFileUrl(sys.argv[2])
docs = desktop.getComponents().createEnumeration()
while docs.hasMoreElements():
    d = docs.nextElement()
    if d.getURL() == url:
        if sys.argv[3:] == ["change"]:
            d.getText().getEnd().setString(" A change of the user's.")
        print(d.isModified())
)";

// The print button swaps the document's printer for the PDF printer and back:
// an unchanged document stays unchanged (closing it asks nothing), a changed
// one stays changed.
TEST_F(WordLibreOfficeTest, PrintingOnThePdfPrinterLeavesTheDocumentAsItWas) {
    // A windowless office knows no printer: the bridge is told of one.
    home().set("TALLYBOOK_WORD_PRINTER", QStringLiteral("Pdf Factory"));
    ASSERT_TRUE(word->SubClassWordApplication());
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a changed document" : "an unchanged document");
        const QString path = openShown(changed ? "changed.txt" : "unchanged.txt", "To print\n");
        const QString expected = changed ? "True" : "False";
        Ran ran = inOffice(kModified, pipe, {path, changed ? "change" : ""});
        ASSERT_EQ(ran.exitCode, 0) << ran.error.toStdString();
        ASSERT_EQ(ran.output.trimmed().toStdString(), expected.toStdString());
        ASSERT_EQ(word->ActiveDocPath(), path);
        word->ExecutePrintButton(QStringLiteral("Pdf Factory"));
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
        ran = inOffice(kModified, pipe, {path});
        ASSERT_EQ(ran.exitCode, 0) << ran.error.toStdString();
        EXPECT_EQ(ran.output.trimmed().toStdString(), expected.toStdString());
    }
}

// The scan runs in the office through the same wait as every call, and
// ends without a box.
TEST_F(WordLibreOfficeTest, TheScanButtonIsCarriedOutByTheOffice) {
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_GT(word->OpenDocCount(), 0) << "needs the document of the earlier test";
    word->ExecuteInsertFromScanner();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_FALSE(word->InCall());
}

TEST_F(WordLibreOfficeTest, TheOfficeEndingIsReportedAndPollingStarts) {
    ASSERT_TRUE(word->SubClassWordApplication());
    events.clear();
    EXPECT_EQ(python(kTerminateOffice, {pipe}).toStdString(), "");
    EXPECT_TRUE(waitFor([&] { return events.contains("status:Unknown Word Version quited."); }))
        << events.join('|').toStdString();
    EXPECT_FALSE(word->IsWordSubclassed());
    // Waits for the office's processes to go, then polls; on a desktop where
    // other offices of the user run, it stays waiting.
    EXPECT_TRUE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerWaitWindowGone) ||
                MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll));
}

// The office of the run started again, this time without the accept option:
// the configuration of the extension the first run installed opens the pipe.
class WordOfficeStartedPlainlyTest : public WordLibreOfficeTest {};

TEST_F(WordOfficeStartedPlainlyTest, IsAttachedThroughThePipeItsExtensionOpens) {
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_EQ(word->Version, "Unknown Word Version");
    auto app = office::DefaultWordConnector()->GetRunningApplication();
    ASSERT_TRUE(app);
    EXPECT_EQ(tallybookTags(*app), kTags);
    int copies = 0;
    for (const auto& a : app->AddIns())
        copies += a.name == "WordAddIn3.oxt";
    EXPECT_EQ(copies, 1);
    const QString path = openShown("plain.txt", "Opened in the office started plainly\n");
    ASSERT_TRUE(waitFor([&] { return word->OpenDocCount() > 0; }));
    events.clear();
    EXPECT_EQ(python(kRunMacro, {pipe, "OnCardButtonClicked"}).toStdString(), "");
    EXPECT_TRUE(waitFor([&] { return events.contains("button:1 " + path); }))
        << events.join('|').toStdString();
}

} // namespace
