#include "LinkCardFixture.h"

#include "app/doccard/F_LinkCard.h"
#include "app/foundation/FormHelpers.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

using CardBoxesShowStartTest = LinkCardTest;

// A path longer than its box reads from its start in either direction: a
// path is left-to-right text, and its folder tells more than its last
// letters. The box's room for text is set after the link is shown.
TEST_P(CardBoxesShowStartTest, ALongPathShowsItsStartInEitherDirection) {
    const QString path =
        QStringLiteral("/srv/documents/contracts/2026/leases/building-north/lease-signed.txt");
    const int32_t id = addLink(QStringLiteral("Lease"), path);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        F_LinkCard* card = showStoredCard(id, direction);
        ASSERT_NE(card, nullptr);
        QLineEdit* box = card->LINK_PATH;
        ASSERT_EQ(box->text(), path);
        ASSERT_LT(box->width(), box->fontMetrics().horizontalAdvance(path)) << "a box too wide";
        EXPECT_EQ(box->cursorPosition(), 0);
        // The text's first letter stands at the box's left, its last is out
        // of sight (a drawing scrolls the text to the cursor).
        box->grab();
        const QRect inside = box->contentsRect();
        EXPECT_LT(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(),
                  inside.center().x());
        UnloadForm(card);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TALLYBOOK_DB_ENGINES(CardBoxesShowStartTest);

} // namespace
