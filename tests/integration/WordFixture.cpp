/*
 * Gives each test a window and a clsWord over the scripted office, and turns that object's signals
 * into strings in events. Tests change the office state, run the event loop through waitFor and
 * compare the strings.
 */
#include "WordFixture.h"

#include "controls/msghook/Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

void WordFixture::SetUp() {
    TallybookTest::SetUp();
    window = std::make_unique<QWidget>();
    hWnd = msghook::HandleOf(window.get());
    const QString program = home().path("program");
    office->state.startupPath = home().path("startup");
    QDir().mkpath(program);
    QDir().mkpath(office->state.startupPath);
    QFile addIn(program + "/WordAddIn3.oxt");
    ASSERT_TRUE(addIn.open(QIODevice::WriteOnly));
    addIn.write("add-in");
    addIn.close();
    word = std::make_unique<clsWord>(office);
    word->SetProgramFolder(program);
    word->SetParent(hWnd);
    QObject::connect(word.get(), &clsWord::OpenDocListChanged, [this] { events << "list"; });
    QObject::connect(word.get(), &clsWord::StatusChanged,
                     [this](const QString& text) { events << "status:" + text; });
    QObject::connect(word.get(), &clsWord::CustomWordButtonClicked,
                     [this](Variant& button, const QString& document) {
                         // Code 1 gives "button:1" without a document and "button:1 /d/a.odt" with
                         // one.
                         events << QStringLiteral("button:%1").arg(button.toInt()) +
                                       (document.isEmpty() ? QString() : " " + document);
                     });
}

void WordFixture::TearDown() {
    // The word object holds this window's handle, so it goes first.
    word.reset();
    window.reset();
    TallybookTest::TearDown();
}

bool WordFixture::waitFor(const std::function<bool()>& condition, int ms) {
    const QDeadlineTimer deadline(ms);
    // Tested before the deadline, so a condition that already holds returns true without running
    // events.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the pause prevents a busy loop.
        QThread::msleep(2);
    }
    return true;
}

// Disabled or invisible controls stay listed, marked " (hidden)".
QStringList WordFixture::barTags() const {
    QStringList tags;
    for (const auto& bar : office->state.bars)
        for (const auto& c : bar.second)
            tags << bar.first + ":" + c.tag + (c.enabled && c.visible ? "" : " (hidden)");
    return tags;
}
