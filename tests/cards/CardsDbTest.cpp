/*
 * Helpers shared by the card tests that run on a database: they choose the SQL dialect, fill a
 * small list table and read back what a combo box offers.
 */
#include "CardsDbTest.h"

#include "app/cards/clsField.h"
#include "app/widgets/ComboCtl.h"

int32_t CardsDbTest::dialect() const {
    return isServer() ? clsField::dialectServer : clsField::dialectFile;
}

void CardsDbTest::makeColors(const QStringList& colorRows) {
    exec(QStringLiteral("CREATE TABLE t_colors (id nvarchar(10) NULL, name nvarchar(50) NULL)"));
    for (const QString& row : colorRows) {
        // A row without "=" stores an empty name, because value(1) past the end gives an empty
        // string; "3=<null>" stores NULL.
        const QStringList parts = row.split(QLatin1Char('='));
        exec(QStringLiteral("INSERT INTO t_colors (id, name) VALUES (?, ?)"),
             {parts.value(0) == QLatin1String("<null>") ? Variant::null() : Variant(parts.value(0)),
              parts.value(1) == QLatin1String("<null>") ? Variant::null()
                                                        : Variant(parts.value(1))});
    }
}

QStringList comboTexts(const ComboCtl& combo) {
    QStringList out;
    for (const auto& item : combo.Items())
        out << item->Text;
    return out;
}
