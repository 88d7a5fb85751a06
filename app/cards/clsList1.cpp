#include "clsList1.h"

#include "app/controls/ComboCtl.h"
#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

size_t qHash(const clsList1::FoldedKey& key, size_t seed) noexcept {
    uint64_t h = seed ^ 0x9E3779B97F4A7C15ULL;
    for (const QChar c : key.text)
        h = (h ^ c.toCaseFolded().unicode()) * 0x100000001B3ULL;
    // Keys that differ in their last letter only ("1", "2", ...) must not
    // land in neighbouring buckets: the hash probes linearly.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<size_t>(h);
}

void clsList1::Clear() {
    m_items.clear();
    m_byKey.clear();
}

qsizetype clsList1::indexOfKey(const QString& key) const {
    // Keys are unique without regard to case: the one candidate decides.
    const auto it = m_byKey.constFind(FoldedKey{key});
    if (it == m_byKey.cend() || m_items[static_cast<size_t>(*it)].key != key)
        return -1;
    return *it;
}

void clsList1::AddItem(const QString& key, const QString& text) {
    const auto position = static_cast<qsizetype>(m_items.size());
    const auto it = m_byKey.constFind(FoldedKey{key});
    if (it != m_byKey.cend())
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of this "
                                      "collection"),
                       QStringLiteral("clsList1"));
    m_byKey.insert(FoldedKey{key}, position);
    m_items.push_back(clsListItem{0, key, text});
}

bool clsList1::UpdateItem(const QString& key, const QString& text) {
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        return false;
    m_items[static_cast<size_t>(i)].Text = text;
    return true;
}

bool clsList1::ChangeKey(const QString& oldKey, const QString& newKey, const QString& text) {
    const qsizetype i = indexOfKey(oldKey);
    if (i < 0)
        return false;
    const auto taken = m_byKey.constFind(FoldedKey{newKey});
    if (taken != m_byKey.cend() && *taken != i)
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of this "
                                      "collection"),
                       QStringLiteral("clsList1"));
    m_byKey.remove(FoldedKey{oldKey});
    m_byKey.insert(FoldedKey{newKey}, i);
    m_items[static_cast<size_t>(i)].key = newKey;
    m_items[static_cast<size_t>(i)].Text = text;
    return true;
}

QString clsList1::getText(const Variant& id) const {
    if (!id.isNumeric())
        return QString();
    const qsizetype i = indexOfKey(id.toString());
    return i < 0 ? QString() : m_items[static_cast<size_t>(i)].Text;
}

Variant clsList1::getId(const Variant& text) const {
    if (!HasValue(text))
        return Variant();
    const QString wanted = text.toString();
    for (const clsListItem& item : m_items)
        if (item.Text == wanted)
            return Variant(item.key);
    return Variant();
}

bool clsList1::IsInList(const QString& key) const {
    return indexOfKey(key) >= 0;
}

void clsList1::Reload() {
    LoadList(sql, KeyField, txtField);
}

void clsList1::LoadList(const QString& sqlText, const QString& keyfld, const QString& txtfld) {
    if (sqlText.isEmpty() || keyfld.isEmpty() || txtfld.isEmpty())
        return;
    // The query comes from a user's list design: it may only read. One that
    // would do more is refused before the list is touched, and the database
    // runs it where it cannot change anything.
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
        if (!gActivePlug)
            gActivePlug = std::make_shared<clsConnectPlug>();
        clsConnect cn;
        cn.Connect(*gActivePlug);
        cn.sql = sql;
        ado::Recordset rs = cn.OpenReadOnlyRecordset(ado::adOpenForwardOnly);
        RequireOpen(rs);
        const ado::Field key = rs[keyfld];
        const ado::Field text = rs[txtfld];
        for (; !rs.Eof(); rs.MoveNext())
            AddItem(NzString(key.Value()), NzString(text.Value()));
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
        for (const clsListItem& item : m_items)
            cbCtl.AddItem(Variant(item.key), item.Text.trimmed());
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}
