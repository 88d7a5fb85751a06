#pragma once

#include "ProgramDatabaseTest.h"

#include <QString>
#include <QStringList>

class ComboCtl;

// The texts of a list editor's entries, in order.
QStringList comboTexts(const ComboCtl& combo);

// The program's database on each engine; an empty list cache.
class CardsDbTest : public ProgramDatabaseTest {
protected:
    // The dialect the program writes for this engine.
    int32_t dialect() const;

    // A list table t_colors (id, name) with these rows, "id=name" each.
    void makeColors(const QStringList& rows);
};
