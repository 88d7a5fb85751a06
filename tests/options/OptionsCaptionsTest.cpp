/*
 * Turns to each tab page of the options dialog in both twins and fails on the captions
 * CutCaptions() reports. The page is made current and the event queue run first, so that pending
 * layout is done before anything is measured.
 */
#include "OptionsFixture.h"

#include "tests/support/CutCaptions.h"

#include <QCoreApplication>
#include <QTabWidget>

namespace {

using OptionsCaptionsTest = OptionsTest;

TEST_F(OptionsCaptionsTest, NoCaptionOfAnyPageIsCutInEitherDirection) {
    for (const uint8_t direction : {uint8_t(2), uint8_t(1)}) {
        SCOPED_TRACE(int(direction));
        F_Options& form = open(direction);
        form.show();
        for (int page = 0; page < form.tbsOptions->count(); ++page) {
            form.tbsOptions->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QStringList cut = CutCaptions(&form);
            EXPECT_TRUE(cut.isEmpty()) << form.tbsOptions->tabText(page).toStdString() << ": "
                                       << cut.join("; ").toStdString();
        }
        closeForms();
    }
}

} // namespace
