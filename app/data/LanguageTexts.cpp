/*
 * Overlays the UI texts held in gLangTable with the T_LANGDEF rows of the language in gLanguage,
 * each row's Id being the index of the entry it changes.
 */
#include "LanguageTexts.h"

#include "ConnectionGlobals.h"
#include "cDbConnect.h"

#include "DataLog.h"
#include "app/foundation/LangTable.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

void LoadLanguageTexts() {
    try {
        cDbConnect db;
        db.Connect(gDbPath);
        ado::Recordset rs = db.OpenTABLE(QStringLiteral("T_LANGDEF"),
                                         QStringLiteral("[LANGUAGE]=") + QString::number(gLanguage),
                                         ado::adOpenForwardOnly);
        if (rs.State() == ado::adStateClosed || rs.Eof())
            return;
        rs.MoveFirst();
        while (!rs.Eof()) {
            const Variant idValue = rs["Id"].Value();
            const int id = idValue.toInt();
            // A null Id, or one outside 0 to kLangTableSize - 1, ends the whole load and not just
            // this row, which also keeps the index below in range.
            if (idValue.isEmptyOrNull() || id < 0 || id >= kLangTableSize)
                return;
            const Variant topic = rs["TOPIC"].Value();
            LangTextEntry& entry = gLangTable[static_cast<size_t>(id)];
            // A null or empty TOPIC resets the entry, so no text from an earlier load stays in it.
            if (!topic.isNull() && !topic.toString().isEmpty())
                entry.CurrentText = topic.toString();
            else
                entry.CurrentText = entry.DefaultText;
            rs.MoveNext();
        }
    } catch (const AppError&) {
        noteSwallowed(lcData);
        // Texts applied so far stay; the others keep their defaults.
    }
}
