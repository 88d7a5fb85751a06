#include "F_MAIN.h"

#include "MainWindowLog.h"

#include "app/integration/clsWord.h"

// The list and status events need no answer from the window; the buttons'
// event goes to the window's handler of the word processor's buttons.
void F_MAIN::hookWordEvents() {
    connect(m_word.get(), &clsWord::CustomWordButtonClicked, this, [](Variant& button) {
        qCInfo(lcMainWindow) << "word processor button" << button.toInt();
    });
}
