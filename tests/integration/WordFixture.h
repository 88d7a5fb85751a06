#pragma once

#include "ScriptedWord.h"
#include "TallybookTest.h"

#include "app/integration/clsWord.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// A main window with one clsWord over the scripted word processor; the
// events it raises are logged as "list", "status:<text>" and "button:<code>", followed by the
// document the click named, if any.
class WordFixture : public TallybookTest {
public:
    // Runs the event loop until the condition holds (at most a few seconds).
    static bool waitFor(const std::function<bool()>& condition, int ms = 3000);

protected:
    void SetUp() override;
    void TearDown() override;
    // The bar's controls by tag.
    QStringList barTags() const;

    std::unique_ptr<QWidget> window;
    int32_t hWnd = 0;
    std::shared_ptr<ScriptedWordOffice> office = std::make_shared<ScriptedWordOffice>();
    std::unique_ptr<clsWord> word;
    QStringList events;
};
