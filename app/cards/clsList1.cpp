#include "clsList1.h"

#include "ValueListStore.h"

#include "app/data/SqlGuards.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// The key's hash without regard to letter case.
uint32_t foldedHash(QStringView key) {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (const QChar c : key) {
        // Most keys are ASCII, whose folding is a lower-case letter.
        const char16_t u = c.unicode();
        const char16_t folded =
            u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u) : c.toCaseFolded().unicode();
        h = (h ^ folded) * 0x100000001B3ULL;
    }
    // Keys that differ in their last letter only ("1", "2", ...) must not
    // land in neighbouring slots: the index probes linearly.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// Resizes a buffer, growing its memory by doubling so that appending
// entry after entry costs a flat amount each.
template <typename Buffer> void growTo(Buffer& buffer, qsizetype size) {
    if (buffer.capacity() < size)
        buffer.reserve(std::max(size, 2 * buffer.capacity()));
    buffer.resize(size);
}

AppError duplicateKey() {
    return AppError(457,
                    QStringLiteral("This key is already associated with an element of this "
                                   "collection"),
                    QStringLiteral("clsList1"));
}

} // namespace

void clsList1::Clear() {
    m_items.clear();
    m_narrow.clear();
    m_chars.clear();
    m_wide = false;
    m_hashes.clear();
    m_slots.clear();
}

void clsList1::empty() {
    m_items.clear();
    m_narrow.resize(0);
    m_chars.resize(0);
    m_wide = false;
    m_hashes.clear();
    // Any size at least twice the items serves: a list of the same length
    // as the last one loads without growing the index.
    std::fill(m_slots.begin(), m_slots.end(), -1);
}

void clsList1::copyItems(const clsList1& from) {
    m_items.assign(from.m_items.begin(), from.m_items.end());
    m_hashes.assign(from.m_hashes.begin(), from.m_hashes.end());
    m_wide = from.m_wide;
    if (m_wide) {
        m_chars = QString(from.m_chars.constData(), from.m_chars.size());
        m_narrow = QByteArray();
    } else {
        m_narrow = QByteArray(from.m_narrow.constData(), from.m_narrow.size());
        m_chars = QString();
    }
    // A loaded list is mostly looked up: its index may be three quarters
    // full, half the memory; the next item added grows it back to half.
    size_t size = 16;
    while (m_items.size() * 4 >= size * 3)
        size *= 2;
    reindex(size);
}

QAnyStringView clsList1::lettersAt(int32_t where, int32_t length) const {
    if (m_wide)
        return QStringView(m_chars).sliced(where, length);
    return QLatin1StringView(m_narrow.constData() + where, length);
}

QAnyStringView clsList1::keyOf(size_t at) const {
    const Entry& e = m_items[at];
    return lettersAt(e.keyAt, e.keyLen);
}

QAnyStringView clsList1::textOf(size_t at) const {
    const Entry& e = m_items[at];
    return lettersAt(e.textAt, e.textLen);
}

void clsList1::widen() {
    m_chars = QString::fromLatin1(m_narrow);
    m_narrow = QByteArray();
    m_wide = true;
}

void clsList1::put(int32_t& where, int32_t& length, QStringView chars) {
    const auto size = static_cast<int32_t>(chars.size());
    if (!m_wide &&
        !std::all_of(chars.begin(), chars.end(), [](QChar c) { return c.unicode() < 0x100; }))
        widen();
    if (size > length) {
        where = static_cast<int32_t>(m_wide ? m_chars.size() : m_narrow.size());
        if (m_wide)
            growTo(m_chars, where + size);
        else
            growTo(m_narrow, where + size);
    }
    if (m_wide)
        std::copy(chars.begin(), chars.end(), m_chars.begin() + where);
    else
        std::transform(chars.begin(), chars.end(), m_narrow.begin() + where,
                       [](QChar c) { return static_cast<char>(c.unicode()); });
    length = size;
}

std::vector<clsListItem> clsList1::Items() const {
    std::vector<clsListItem> items;
    items.reserve(m_items.size());
    for (size_t at = 0; at < m_items.size(); ++at)
        items.push_back(clsListItem{0, keyOf(at).toString(), textOf(at).toString()});
    return items;
}

qsizetype clsList1::findFolded(QStringView key, uint32_t hash, size_t* slot) const {
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i] >= 0; i = (i + 1) & mask) {
        const auto at = static_cast<size_t>(m_slots[i]);
        if (m_hashes[at] == hash &&
            QAnyStringView::compare(keyOf(at), key, Qt::CaseInsensitive) == 0)
            break;
    }
    if (slot)
        *slot = i;
    return m_slots[i];
}

void clsList1::reindex(size_t size) {
    m_slots.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t at = 0; at < m_items.size(); ++at) {
        size_t i = m_hashes[at] & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<int32_t>(at);
    }
}

qsizetype clsList1::indexOfKey(QStringView key) const {
    // Keys are unique without regard to case: the one candidate decides.
    const qsizetype i = findFolded(key, foldedHash(key));
    return i >= 0 && QAnyStringView::equal(keyOf(static_cast<size_t>(i)), key) ? i : -1;
}

void clsList1::AddItem(const QString& key, const QString& text) {
    const uint32_t hash = foldedHash(key);
    // At most half full; doubling keeps the cost per item flat. Grown first,
    // so that one probe finds both a key taken and the slot of a new one.
    if ((m_items.size() + 1) * 2 > m_slots.size())
        reindex(std::max<size_t>(16, m_slots.size() * 2));
    size_t slot = 0;
    if (findFolded(key, hash, &slot) >= 0)
        throw duplicateKey();
    m_hashes.push_back(hash);
    m_slots[slot] = static_cast<int32_t>(m_items.size());
    Entry entry;
    put(entry.keyAt, entry.keyLen, key);
    put(entry.textAt, entry.textLen, text);
    m_items.push_back(entry);
}

bool clsList1::UpdateItem(const QString& key, const QString& text) {
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        return false;
    Entry& entry = m_items[static_cast<size_t>(i)];
    put(entry.textAt, entry.textLen, text);
    return true;
}

bool clsList1::ChangeKey(const QString& oldKey, const QString& newKey, const QString& text) {
    const qsizetype i = indexOfKey(oldKey);
    if (i < 0)
        return false;
    const uint32_t hash = foldedHash(newKey);
    const qsizetype taken = findFolded(newKey, hash);
    if (taken >= 0 && taken != i)
        throw duplicateKey();
    const auto at = static_cast<size_t>(i);
    Entry& entry = m_items[at];
    put(entry.keyAt, entry.keyLen, newKey);
    put(entry.textAt, entry.textLen, text);
    m_hashes[at] = hash;
    reindex(m_slots.size());
    return true;
}

QString clsList1::getText(const Variant& id) const {
    if (!id.isNumeric())
        return QString();
    const qsizetype i = indexOfKey(id.toString());
    return i < 0 ? QString() : textOf(static_cast<size_t>(i)).toString();
}

Variant clsList1::getId(const Variant& text) const {
    if (!HasValue(text))
        return Variant();
    const QString wanted = text.toString();
    // An empty text is no value: it must not pick a row whose text is Null.
    if (wanted.isEmpty())
        return Variant();
    for (size_t at = 0; at < m_items.size(); ++at)
        if (QAnyStringView::equal(textOf(at), wanted))
            return Variant(keyOf(at).toString());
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
                              "the list was not loaded.") +
                   SqlGuards::RefusedCallNote(sqlText),
               vbExclamation);
        return;
    }
    if (const QString secret = SqlGuards::SecretColumnRefusal(sqlText); !secret.isEmpty()) {
        MsgBox(secret + QStringLiteral(" The list was not loaded."), vbExclamation);
        return;
    }
    sql = sqlText;
    KeyField = keyfld;
    txtField = txtfld;
    Clear();
    // The rows go into buffers kept from the last load, whose memory is
    // already in use: a list grown in place, buffer by buffer, copies and
    // touches fresh memory at every doubling. The list then takes one copy
    // at its final size. A load started while another one reads (from a
    // box's event loop) reads into the list itself.
    static clsList1 loading;
    static bool loadingBusy = false;
    clsList1& into = loadingBusy ? *this : loading;
    bool buffered = &into != this;
    if (buffered) {
        loadingBusy = true;
        loading.empty();
    }
    // Whatever was read stays in the list, also when the load fails; the
    // list has it before a box tells why.
    const auto takeRead = [&] {
        if (buffered) {
            buffered = false;
            copyItems(loading);
            loadingBusy = false;
        }
    };
    const auto takeOnUnwind = qScopeGuard(takeRead);
    try {
        ValueListStore::ReadPairs(
            sql, keyfld, txtfld,
            [&into](const QString& key, const QString& text) { into.AddItem(key, text); });
        takeRead();
        loaded = vbTrue;
    } catch (const AppError& e) {
        takeRead();
        // A failure told already (the read's own box) is not told again.
        if (!e.FollowsFailure())
            MsgBox(e.Description());
    }
}

void clsList1::FillComboCtl(ComboCtl& cbCtl, bool WithNew) const {
    try {
        cbCtl.Clear();
        if (WithNew)
            cbCtl.AddItem(Variant(int16_t(-2)), QStringLiteral("New"));
        for (size_t at = 0; at < m_items.size(); ++at)
            cbCtl.AddItem(Variant(keyOf(at).toString()), textOf(at).toString().trimmed());
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}
