/*
 * Marks one letter of each menu caption with an ampersand so that no two items of a menu share it.
 * Items are served in order, and the letters given out gather in lower case for later items to
 * avoid; each submenu starts afresh.
 */
#include "MenuMnemonics.h"

#include <QAction>
#include <QMenu>

namespace {

// Where the letter to underline stands, or -1: a word's first free letter,
// else any free letter.
qsizetype freeLetter(const QString& caption, const QString& taken) {
    const auto free = [&](qsizetype i) {
        const QChar c = caption.at(i);
        return c.isLetter() && !taken.contains(c.toLower());
    };
    // After "New" has taken n, "New Window" finds its first word's start taken and gets the W at
    // position 4.
    for (qsizetype i = 0; i < caption.size(); ++i)
        if ((i == 0 || !caption.at(i - 1).isLetterOrNumber()) && free(i))
            return i;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (free(i))
            return i;
    return -1;
}

} // namespace

void GiveMnemonics(const QList<QAction*>& items) {
    QString taken;
    for (QAction* item : items) {
        if (item->isSeparator() || item->text().isEmpty())
            continue;
        QString caption = item->text();
        caption.remove(QLatin1Char('&'));
        const qsizetype at = freeLetter(caption, taken);
        if (at >= 0) {
            taken += caption.at(at).toLower();
            caption.insert(at, QLatin1Char('&'));
        }
        if (caption != item->text())
            item->setText(caption);
    }
}

void GiveMenuMnemonics(QMenu* menu) {
    GiveMnemonics(menu->actions());
    for (QAction* item : menu->actions())
        if (QMenu* below = item->menu())
            GiveMenuMnemonics(below);
}
