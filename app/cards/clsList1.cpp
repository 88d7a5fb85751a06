#include "clsList1.h"

#include "app/controls/ComboCtl.h"
#include "app/data/DbComboListSource.h"
#include "app/data/SqlGuards.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

void clsList1::Clear() {
    m_items.clear();
    m_byKey.clear();
    m_byFoldedKey.clear();
}

void clsList1::AddItem(const QString& key, const QString& text) {
    const QString folded = key.toCaseFolded();
    if (m_byFoldedKey.contains(folded))
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of this "
                                      "collection"),
                       QStringLiteral("clsList1"));
    auto item = std::make_shared<clsListItem>();
    item->key = key;
    item->Text = text;
    m_byKey.insert(key, static_cast<qsizetype>(m_items.size()));
    m_byFoldedKey.insert(folded, static_cast<qsizetype>(m_items.size()));
    m_items.push_back(std::move(item));
}

bool clsList1::UpdateItem(const QString& key, const QString& text) {
    const auto it = m_byKey.constFind(key);
    if (it == m_byKey.cend())
        return false;
    m_items[static_cast<size_t>(*it)]->Text = text;
    return true;
}

QString clsList1::getText(const Variant& id) const {
    if (!id.isNumeric())
        return QString();
    const auto it = m_byKey.constFind(id.toString());
    return it == m_byKey.cend() ? QString() : m_items[static_cast<size_t>(*it)]->Text;
}

Variant clsList1::getId(const Variant& text) const {
    if (!HasValue(text))
        return Variant();
    const QString wanted = text.toString();
    for (const ItemPtr& item : m_items)
        if (item->Text == wanted)
            return Variant(item->key);
    return Variant();
}

bool clsList1::IsInList(const QString& key) const {
    return m_byKey.contains(key);
}

void clsList1::Reload() {
    LoadList(sql, KeyField, txtField);
}

void clsList1::LoadList(const QString& sqlText, const QString& keyfld, const QString& txtfld) {
    if (sqlText.isEmpty() || keyfld.isEmpty() || txtfld.isEmpty())
        return;
    // The query comes from a user's list design: it may only read. One that
    // would do more is refused before the list is touched.
    if (!SqlGuards::IsSingleReadOnlySelect(sqlText)) {
        MsgBox(QStringLiteral("A value list can only be read by a single SELECT statement; "
                              "the list was not loaded."),
               vbExclamation);
        return;
    }
    sql = sqlText;
    KeyField = keyfld;
    txtField = txtfld;
    Clear();
    try {
        DbComboListSource rows;
        rows.open(sql);
        for (; !rows.atEnd(); rows.moveNext())
            AddItem(NzString(rows.value(keyfld)), NzString(rows.value(txtfld)));
        loaded = vbTrue;
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void clsList1::FillComboCtl(ComboCtl& cbCtl, bool WithNew) const {
    try {
        cbCtl.Clear();
        if (WithNew)
            cbCtl.AddItem(Variant(int16_t(-2)), QStringLiteral("New"));
        for (const ItemPtr& item : m_items)
            cbCtl.AddItem(Variant(item->key), item->Text.trimmed());
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}
