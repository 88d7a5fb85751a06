#include "F_MAIN.h"

#include "MainWindowLog.h"

#include "app/integration/clsWord.h"

// The word processor's events go to the window's handlers; the buttons' codes
// lead to the card, the PDF print and the scanner.
void F_MAIN::hookWordEvents() {
    connect(m_word.get(), &clsWord::CustomWordButtonClicked, this,
            [this](Variant& button, const QString& document) {
                qCInfo(lcMainWindow) << "word processor button" << button.toInt();
                oWordDocs_CustomWordButtonClicked(static_cast<int16_t>(button.toInt()), document);
            });
    connect(m_word.get(), &clsWord::OpenDocListChanged, this,
            &F_MAIN::oWordDocs_OpenDocListChanged);
    connect(m_word.get(), &clsWord::StatusChanged, this, &F_MAIN::oWordDocs_StatusChanged);
}
