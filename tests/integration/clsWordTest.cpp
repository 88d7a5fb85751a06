/*
 * Drives a clsWord against a scripted office and checks the office's state, the events raised and
 * the message boxes shown. Most situations are rows of kCases. For each row the parameterized test
 * runs arrange, then act, then pumps events for a fixed time, then runs check, so a row waits on
 * its own only when it must look at a state in between. The rows steer the office by writing to
 * its state, and the checks read that same state back. The plain tests after the table cover how
 * FireEvent maps to events, a click that comes during the attach, and reads with nothing to read
 * from.
 */
#include "WordFixture.h"

#include "app/integration/MSwordSubClass.h"

#include <QFile>

#include <functional>

namespace {

// Entries are bar name, colon, button tag, in the order the buttons are expected on the bar. Tests
// compare the whole list, so a missing, doubled or reordered button fails as well.
const QStringList kAllThree{"Tallybook:Tallybook Button", "Tallybook:PdfFactoryButton",
                            "Tallybook:ScannImageButton"};

// One flag sets both enabled and visible, so control(tag, false) is a button that exists but is
// switched off, which an attach has to switch on again rather than add.
office::WordControl control(const QString& tag, bool shown) {
    office::WordControl c;
    c.tag = tag;
    c.enabled = shown;
    c.visible = shown;
    return c;
}

// One row of the table. arrange may be null and is then skipped; act and check are called without
// a test, so a row must supply both.
struct WordCase {
    // Becomes part of the gtest name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    // Before the first attach.
    std::function<void(ScriptedWordOffice&)> arrange;
    // What happens once the program runs.
    std::function<void(clsWord&, ScriptedWordOffice&, int32_t hWnd)> act;
    // Runs after act and the settling time. barTags holds the buttons as they are at that moment,
    // not as they were when act ended.
    std::function<void(clsWord&, ScriptedWordOffice&, const QStringList& events,
                       const QStringList& barTags, RecordingPresenter& boxes, int32_t hWnd)>
        check;
};

// activeDocument counts from 1, so 1 picks the single document in the list.
void withOneDocument(ScriptedWordOffice& o) {
    o.state.documents = {"/docs/a.odt"};
    o.state.activeDocument = 1;
}

// The result tells whether an office was reached. With none running it is false, and the attach is
// left to the poll timer.
bool attach(clsWord& w) {
    return w.SubClassWordApplication();
}

// Each row runs as a test of its own with a new fixture, so rows share no state and their order
// doesn't matter.
const WordCase kCases[] = {
    {"StartedAfterTheProgramIsAttachedWithinOnePoll", nullptr,
     [](clsWord& w, ScriptedWordOffice& o, int32_t hWnd) {
         // Nothing runs yet, so this attach fails but starts the poll. The office starts only
         // afterwards and act does not attach again, so a successful attach in the check can only
         // be the poll's work.
         EXPECT_FALSE(attach(w));
         EXPECT_TRUE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll));
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, const QStringList& events, const QStringList& tags,
        RecordingPresenter&, int32_t hWnd) {
         EXPECT_TRUE(w.IsWordSubclassed());
         EXPECT_EQ(tags, kAllThree);
         // The whole list is compared: the poll's attach raises the list first and then the
         // status, and rounds that found no office must have raised nothing.
         EXPECT_EQ(events, (QStringList{"list", "status:MS Word 2000 started and subclassed."}));
         // The poll has to stop once it has attached; otherwise it would go on looking for an
         // office that is already held.
         EXPECT_FALSE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll));
         EXPECT_TRUE(MSwordSubClass::IsActive());
     }},
    {"ABarWithAllThreeButtonsGetsNoSecondBarOrButton",
     [](ScriptedWordOffice& o) {
         // The bar holds the three buttons, disabled and hidden. The attach has to recognise them
         // by tag and switch them on.
         o.state.bars.append(
             {"Tallybook",
              {control("Tallybook Button", false), control("PdfFactoryButton", false),
               control("ScannImageButton", false)}});
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) { EXPECT_TRUE(attach(w)); },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList& tags,
        RecordingPresenter&, int32_t) {
         // These count additions, so taking the bar away and adding a new one would fail here
         // although the final bar looks the same.
         EXPECT_EQ(o.state.barsAdded, 0);
         EXPECT_EQ(o.state.controlsAdded, 0);
         EXPECT_EQ(tags, kAllThree) << "all enabled and visible";
     }},
    {"ABarWithoutButtonsGetsTheThreeAgain",
     [](ScriptedWordOffice& o) {
         // The bar's name matches but it is empty: the bar must be reused while its buttons are
         // created.
         o.state.bars.append({QStringLiteral("Tallybook"), QList<office::WordControl>()});
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) { EXPECT_TRUE(attach(w)); },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList& tags,
        RecordingPresenter&, int32_t) {
         EXPECT_EQ(o.state.barsAdded, 0);
         EXPECT_EQ(tags, kAllThree);
     }},
    {"AttachTwiceCopiesAndAddsOnce", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice&, int32_t) {
         EXPECT_TRUE(attach(w));
         EXPECT_TRUE(attach(w));
     },
     [](clsWord& w, ScriptedWordOffice& o, const QStringList&, const QStringList& tags,
        RecordingPresenter&, int32_t) {
         // The second attach also returns true, yet it must leave the copied file, the installed
         // extension and the bar alone, so one copy, one extension and one bar remain after two
         // calls.
         EXPECT_EQ(o.copies, 1);
         ASSERT_EQ(o.state.addIns.size(), 1);
         EXPECT_EQ(o.state.addIns.front().name, "WordAddIn3.oxt");
         EXPECT_TRUE(o.state.addIns.front().installed);
         EXPECT_EQ(o.state.bars.size(), 1);
         EXPECT_EQ(tags, kAllThree);
         EXPECT_TRUE(QFile::exists(o.state.startupPath + "/WordAddIn3.oxt"));
         EXPECT_TRUE(w.VBEInstalled());
     }},
    {"ADetachKeepsTheExtensionAndSwitchingOffRemovesIt", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t) {
         EXPECT_TRUE(attach(w));
         EXPECT_TRUE(attach(w));
         // The program's exit, or the word processor quitting.
         w.UnSubclassWord();
         // ASSERT guards the front() below, which must not run on an empty list. It leaves only
         // this lambda: the test body still goes on to the wait and the check.
         ASSERT_EQ(o.state.addIns.size(), 1) << "a word processor started later is reached";
         EXPECT_TRUE(o.state.addIns.front().installed);
         EXPECT_TRUE(attach(w));
         // With true the extension is removed too, while the plain call above left it installed.
         w.UnSubclassWord(true);
     },
     [](clsWord& w, ScriptedWordOffice& o, const QStringList&, const QStringList& tags,
        RecordingPresenter& boxes, int32_t) {
         EXPECT_TRUE(o.state.addIns.isEmpty()) << "the option off takes the extension away";
         EXPECT_TRUE(tags.isEmpty());
         EXPECT_FALSE(w.IsWordSubclassed());
         EXPECT_TRUE(boxes.texts().isEmpty());
     }},
    {"ACopyNamingAnotherSenderIsWrittenAndInstalledAgain", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t) {
         EXPECT_TRUE(attach(w));
         EXPECT_TRUE(attach(w));
         // From here the copy on disk counts as outdated. The next attach has to replace it, and
         // the one after that must find it current again.
         o.senderChanged = true;
         EXPECT_TRUE(attach(w));
         EXPECT_TRUE(attach(w));
     },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList&,
        RecordingPresenter&, int32_t) {
         // Four attaches ran, but only the first and the one after the change may copy: 1 + 1 = 2.
         EXPECT_EQ(o.copies, 2);
         // Two additions but a list of one: the old entry was taken out before or when the new one
         // went in.
         EXPECT_EQ(o.state.addInsAdded, 2) << "the new copy replaces the installed one";
         ASSERT_EQ(o.state.addIns.size(), 1);
         EXPECT_TRUE(o.state.addIns.front().installed);
     }},
    {"ACopyThatCannotBeMadeIsToldOnce", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice&, int32_t) {
         // The source of the copy is missing, so copying fails. The attach must still succeed,
         // since the buttons don't depend on the copy.
         w.SetProgramFolder(QStringLiteral("/nonexistent-program-folder"));
         EXPECT_TRUE(attach(w));
         EXPECT_TRUE(attach(w));
     },
     [](clsWord&, ScriptedWordOffice&, const QStringList&, const QStringList& tags,
        RecordingPresenter& boxes, int32_t) {
         // One entry after two attaches: the second failure must stay silent, or the user would
         // get the same box with each attach.
         EXPECT_EQ(boxes.texts(), QStringList{"File not found"});
         EXPECT_EQ(tags, kAllThree) << "the bar is built all the same";
     }},
    {"ANewUnsavedDocumentHasAPathWithoutAFolder",
     [](ScriptedWordOffice& o) {
         // The name has no folder, and the checks expect it back unchanged, with no slash put in
         // front.
         o.state.documents = {"Document1"};
         o.state.activeDocument = 1;
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) { EXPECT_TRUE(attach(w)); },
     [](clsWord& w, ScriptedWordOffice&, const QStringList&, const QStringList&,
        RecordingPresenter&, int32_t) {
         EXPECT_EQ(w.ActiveDocPath(), "Document1");
         EXPECT_EQ(w.OpenDocCount(), 1);
         EXPECT_EQ(w.m_OpenDocItems, QStringList{"Document1"});
         EXPECT_EQ(w.getActiveDocText(), "Text of Document1");
     }},
    {"AVersionNoneOfTheFourIsUnknown",
     [](ScriptedWordOffice& o) {
         // An unrecognised version changes only the Version text; the attach and the buttons work
         // as usual.
         o.state.version = "12.0";
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) { EXPECT_TRUE(attach(w)); },
     [](clsWord& w, ScriptedWordOffice&, const QStringList&, const QStringList& tags,
        RecordingPresenter&, int32_t) {
         EXPECT_EQ(w.Version, "Unknown Word Version");
         EXPECT_EQ(tags, kAllThree);
     }},
    {"PrintingToAnEmptyPrinterNameShowsTheErrorAndPrintsNothing",
     [](ScriptedWordOffice& o) {
         withOneDocument(o);
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) {
         EXPECT_TRUE(attach(w));
         w.ExecutePrintButton("");
     },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList&,
        RecordingPresenter& boxes, int32_t) {
         // The error must come before anything is sent or switched, so nothing is printed and the
         // office keeps its own printer.
         EXPECT_EQ(boxes.texts(), QStringList{"There is a printer error."});
         EXPECT_TRUE(o.state.printed.isEmpty());
         EXPECT_EQ(o.state.printer, "Office Printer");
     }},
    {"APrintThatFailsAfterTheSwapSetsThePrinterBack",
     [](ScriptedWordOffice& o) {
         withOneDocument(o);
         // Lets the print itself fail, at a point where the printer has already been switched.
         o.state.printFails = true;
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) {
         EXPECT_TRUE(attach(w));
         w.ExecutePrintButton("Pdf Factory");
     },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList&,
        RecordingPresenter& boxes, int32_t) {
         EXPECT_EQ(boxes.texts(), QStringList{"Command failed"});
         // The printer must be restored on the failure path too; otherwise the user's next print
         // would go to the PDF printer.
         EXPECT_EQ(o.state.printer, "Office Printer");
     }},
    {"APrintOnThePdfPrinterGoesBackToTheUsersPrinter",
     [](ScriptedWordOffice& o) {
         withOneDocument(o);
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, int32_t) {
         EXPECT_TRUE(attach(w));
         w.ExecutePrintButton("Pdf Factory");
         w.ExecuteInsertFromScanner();
     },
     [](clsWord&, ScriptedWordOffice& o, const QStringList&, const QStringList&,
        RecordingPresenter& boxes, int32_t) {
         EXPECT_TRUE(boxes.texts().isEmpty());
         // An entry is document@printer, so it shows which printer was active during the print,
         // while state.printer below shows the one left afterwards.
         EXPECT_EQ(o.state.printed, QStringList{"/docs/a.odt@Pdf Factory"});
         EXPECT_EQ(o.state.printer, "Office Printer");
         EXPECT_EQ(o.state.scansInserted, 1);
     }},
    {"ADocumentOpenedWhileAttachedIsReportedThenTheListTwice",
     [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t) {
         EXPECT_TRUE(attach(w));
         o.running->OpenDocument("/docs/b.odt");
     },
     [](clsWord& w, ScriptedWordOffice&, const QStringList& events, const QStringList&,
        RecordingPresenter&, int32_t) {
         // An attach called directly raises nothing here, unlike one made by the poll, so all
         // three entries come from opening the document.
         EXPECT_EQ(events,
                   (QStringList{"status:Active document changed to: /docs/b.odt", "list", "list"}));
         EXPECT_EQ(w.m_OpenDocItems, QStringList{"/docs/b.odt"});
     }},
    {"QuitWaitsForTheWindowThenPolls", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t hWnd) {
         EXPECT_TRUE(attach(w));
         // The application has quit but its window is still there until this step removes it
         // below. That gap is what the first timer waits out.
         o.Quit(true);
         EXPECT_FALSE(w.IsWordSubclassed());
         EXPECT_TRUE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerWaitWindowGone));
         EXPECT_FALSE(MSwordSubClass::IsActive()) << "the handler came off";
         // Passes only if the full 200 ms go by without the poll starting, so the expected result
         // is false.
         EXPECT_FALSE(WordFixture::waitFor(
             [&] { return MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll); },
             200))
             << "no poll while the window stays";
         // The wait timer notices this during the test body's settling time and hands over to the
         // poll. No office is started again, so the poll is still running at the check.
         o.windowExists = false;
     },
     [](clsWord&, ScriptedWordOffice& o, const QStringList& events, const QStringList& tags,
        RecordingPresenter&, int32_t hWnd) {
         EXPECT_EQ(events, QStringList{"status:MS Word 2000 quited."});
         EXPECT_TRUE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll));
         EXPECT_FALSE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerWaitWindowGone));
         EXPECT_TRUE(tags.isEmpty()) << "the bar stays without its buttons";
         EXPECT_EQ(o.state.bars.size(), 1);
     }},
    {"SwitchedOffWhileWaitingAttachesNoNewWord", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t) {
         EXPECT_TRUE(attach(w));
         o.Quit(true);
         // Has to end the wait for the window. Left running, it would see the window go, start the
         // poll and attach to the office started below, although the user had switched the link
         // off.
         w.UnSubclassWord();
         o.windowExists = false;
         o.Start();
     },
     [](clsWord& w, ScriptedWordOffice&, const QStringList&, const QStringList&,
        RecordingPresenter&, int32_t hWnd) {
         EXPECT_FALSE(w.IsWordSubclassed());
         EXPECT_FALSE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerWaitWindowGone));
         EXPECT_FALSE(MSwordSubClass::IsTimerRunning(hWnd, MSwordSubClass::TimerAttachPoll));
     }},
    {"ANoServerErrorOnlyDropsTheHeldWord", [](ScriptedWordOffice& o) { o.Start(); },
     [](clsWord& w, ScriptedWordOffice& o, int32_t) {
         EXPECT_TRUE(attach(w));
         o.running->gone = true; // the held one answers 429 from now on
         o.Start();
         EXPECT_TRUE(attach(w));
     },
     [](clsWord& w, ScriptedWordOffice& o, const QStringList&, const QStringList&,
        RecordingPresenter&, int32_t) {
         // The dead application is let go without being asked to quit, and the second attach looks
         // for a new one: two attaches, two look-ups.
         EXPECT_EQ(o.state.quitRequests, 0);
         EXPECT_TRUE(w.IsWordSubclassed());
         EXPECT_EQ(o.lookUps, 2);
     }},
};

// WordFixture is already a gtest fixture, since the plain tests use it too, so only the parameter
// interface is added; TestWithParam would bring in a second Test base.
class clsWordTest : public WordFixture, public ::testing::WithParamInterface<WordCase> {};

TEST_P(clsWordTest, Situation) {
    const WordCase& c = GetParam();
    if (c.arrange)
        c.arrange(*office);
    c.act(*word, *office, hWnd);
    // Whatever the timers still do within a few of their periods.
    waitFor([] { return false; }, 300);
    // barTags() is evaluated here, after the wait, so buttons changed by a timer are seen.
    c.check(*word, *office, events, barTags(), boxes(), hWnd);
}

// Names each test after its row, which makes a single situation selectable with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Word, clsWordTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Identifier 0 picks a button by its text, 1 passes the text on as a status and 2 asks for the
// list whatever the text. An unknown button text or identifier raises nothing, shown as a null
// event. No attach is needed for this.
TEST_F(WordFixture, FireEventRaisesByIdentifierAndText) {
    const struct {
        int id;
        const char* text;
        const char* event;
    } table[] = {{0, "card", "button:1"}, {0, "pdf", "button:2"},       {0, "scan", "button:3"},
                 {0, "other", nullptr},   {1, "hello", "status:hello"}, {2, "", "list"},
                 {3, "card", nullptr}};
    for (const auto& row : table) {
        events.clear();
        word->FireEvent(row.id, row.text);
        // There is no pumping in between: outside an attach the event must be raised before
        // FireEvent returns.
        EXPECT_EQ(events, row.event ? QStringList{row.event} : QStringList())
            << row.id << " " << row.text;
    }
}

// A click heard while the program waits on the word processor (its attach,
// when the program starts after the office) reaches the window once the wait
// is over, when the document can be read; read during the wait it was lost.
TEST_F(WordFixture, AButtonClickedWhileTheAttachWaitsIsRaisedAfterIt) {
    withOneDocument(*office);
    office->Start();
    QStringList seen;
    // Reads the document from inside the handler, because that is the moment at which the program
    // needs it.
    QObject::connect(word.get(), &clsWord::CustomWordButtonClicked, word.get(), [&](Variant&) {
        seen << QString::number(word->OpenDocCount()) + ":" + word->ActiveDocPath();
    });
    // Runs in the middle of SubClassWordApplication, while the office is being asked, and so puts
    // the click inside the wait.
    office->state.whileAsked = [&] { word->FireEvent(0, QStringLiteral("card")); };
    ASSERT_TRUE(word->SubClassWordApplication());
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));
    // Count, colon, path: the handler saw one open document and could read its path.
    EXPECT_EQ(seen, QStringList{"1:/docs/a.odt"});
    EXPECT_EQ(events.count("button:1"), 1);
}

// Without an attach, and also when attached with no document open, the reads give 0 or an empty
// text. An exception escaping from them would fail the test.
TEST_F(WordFixture, DetachedReadsNeverRaise) {
    EXPECT_EQ(word->OpenDocCount(), 0);
    EXPECT_EQ(word->ActiveDocPath(), "");
    EXPECT_EQ(word->getActiveDocText(), "");
    office->Start();
    ASSERT_TRUE(word->SubClassWordApplication());
    EXPECT_EQ(word->ActiveDocPath(), "") << "no document open";
    EXPECT_EQ(word->getActiveDocText(), "");
}

} // namespace
