#pragma once

#include <QList>

class QAction;
class QMenu;

// Alt with a letter (a bare letter inside an open menu) chooses an item: each
// caption gets the first letter no item before it took, a word's first
// letter before the others, in any language. The captions keep their words.
void GiveMnemonics(const QList<QAction*>& items);
// The items of the menu and of every menu below it.
void GiveMenuMnemonics(QMenu* menu);
