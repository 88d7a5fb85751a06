/*
 * Stores a list row compactly: the cell texts share one byte buffer, a key made of a letter and
 * digits becomes a single integer, and other attributes go into an extras block allocated on first
 * need. Setters update this storage and, where the change shows in the list, report the column to
 * the model through changed(). Position, selection and icon codes come from the view and its
 * model, so a row without a view answers with neutral values such as 0, false or an empty Variant.
 */
#include "ListItem.h"

#include "ListViewCtl.h"
#include "ListViewModel.h"
#include "platform/core/AppError.h"

#include <algorithm>

namespace {

// Cell texts packed as (varint length, UTF-8 bytes) per cell.
struct CellSpan {
    qsizetype start = 0; // of the bytes
    qsizetype size = 0;
    qsizetype end = 0; // after the bytes: where the next cell begins
};

// Each byte carries seven bits, lowest group first, and a set high bit means that another byte
// follows. 300 is stored as AC 02: 0x2C + (2 << 7) = 44 + 256. The result is false when the buffer
// ends before a closing byte, which is also how callers notice the end of the cells.
bool readVarint(const QByteArray& buf, qsizetype* pos, qsizetype* value) {
    qsizetype v = 0;
    int shift = 0;
    while (*pos < buf.size()) {
        const auto byte = static_cast<unsigned char>(buf[*pos]);
        ++*pos;
        v |= qsizetype(byte & 0x7f) << shift;
        if (!(byte & 0x80)) {
            *value = v;
            return true;
        }
        shift += 7;
    }
    return false;
}

void writeVarint(QByteArray* buf, qsizetype value) {
    // The test comes last so that 0 still writes one byte; that single zero byte is a whole empty
    // cell.
    do {
        unsigned char byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        buf->append(static_cast<char>(byte));
    } while (value);
}

qsizetype varintBytes(qsizetype value) {
    qsizetype n = 1;
    // Must agree with writeVarint, since buffers are reserved from this count: 127 takes one byte,
    // 128 takes two.
    while (value >>= 7)
        ++n;
    return n;
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The bytes a cell takes: its length and its UTF-8 text. Most texts of a
// list are ASCII, counted and copied without a conversion buffer.
qsizetype cellBytes(QStringView text) {
    const qsizetype size = isAscii(text) ? text.size() : text.toUtf8().size();
    return varintBytes(size) + size;
}

void appendCell(QByteArray* buf, QStringView text) {
    if (isAscii(text)) {
        writeVarint(buf, text.size());
        const qsizetype at = buf->size();
        buf->resize(at + text.size());
        char* out = buf->data() + at;
        for (QChar c : text)
            *out++ = static_cast<char>(c.unicode());
        return;
    }
    const QByteArray bytes = text.toUtf8();
    writeVarint(buf, bytes.size());
    buf->append(bytes);
}

// The span of cell n, or false when the buffer holds fewer cells.
bool findCell(const QByteArray& buf, int n, CellSpan* span) {
    qsizetype pos = 0;
    for (int i = 0;; ++i) {
        const qsizetype head = pos;
        qsizetype size = 0;
        if (!readVarint(buf, &pos, &size)) {
            // On a miss the span collapses to the point where the cells end, and its size is left
            // as it was.
            span->start = span->end = head;
            return false;
        }
        if (i == n) {
            *span = {pos, size, pos + size};
            return true;
        }
        pos += size;
    }
}

// Sixteen digits stay below 10^16, which is less than 2^56 (about 7.2 * 10^16), so the number
// cannot run into the letter stored from bit 56 up.
constexpr int kMaxKeyDigits = 16;

} // namespace

ListItem::ListItem(ListViewCtl* view) : m_view(view) {}

ListItem::~ListItem() {
    if (m_view)
        m_view->itemDestroyed(this);
}

int ListItem::Index() const {
    if (!m_view)
        return 0;
    // The position is asked of the model on each call, because it shifts when other rows come, go
    // or are sorted. The model counts from 0, with a negative result for a row it does not hold.
    const int row = m_view->m_model->rowOf(this);
    return row < 0 ? 0 : row + 1;
}

// Packs one ASCII letter and 1 to 16 digits: "K12" becomes 0x4B in the top byte and 12 below it. A
// result of 0 means that the key has another form and must be kept as text; no packed key is 0,
// since its letter is not.
uint64_t ListItem::numberKeyOf(const QString& key) {
    if (key.size() < 2 || key.size() > kMaxKeyDigits + 1)
        return 0;
    const char16_t prefix = key[0].unicode();
    if (!((prefix >= u'A' && prefix <= u'Z') || (prefix >= u'a' && prefix <= u'z')))
        return 0;
    // A leading zero would be lost on the way back, "K012" returning as "K12", so such keys stay
    // text.
    if (key[1] == u'0')
        return 0;
    uint64_t number = 0;
    for (qsizetype i = 1; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        number = number * 10 + (c - u'0');
    }
    return (uint64_t(prefix) << 56) | number;
}

QString ListItem::keyOfNumber(uint64_t code) {
    const auto prefix = QChar(char16_t(code >> 56));
    return prefix + QString::number(code & ((uint64_t(1) << 56) - 1));
}

QString ListItem::Key() const {
    if (m_numberKey)
        return keyOfNumber(m_numberKey);
    return m_extras ? m_extras->textKey : QString();
}

void ListItem::setKey(const QString& key) {
    const QString old = Key();
    if (key == old)
        return;
    // The collection comes first because it throws when another row has the key; this row then
    // still holds its old one.
    if (m_view)
        m_view->m_items.keyChanged(this, old, key);
    m_numberKey = numberKeyOf(key);
    if (m_numberKey) {
        if (m_extras)
            m_extras->textKey.clear();
    } else if (!key.isEmpty() || m_extras) {
        // Reached with an empty key only if the block exists already, so clearing a key never
        // allocates one.
        extras().textKey = key;
    }
}

QString ListItem::cellText(int column) const {
    CellSpan span;
    if (column < 0 || !findCell(m_cells, column, &span))
        return QString();
    return QString::fromUtf8(m_cells.constData() + span.start, span.size);
}

void ListItem::setCellText(int column, const QString& text) {
    if (column < 0)
        return;
    CellSpan span;
    if (findCell(m_cells, column, &span)) {
        // Rewrite the cell in place of its old length and bytes.
        qsizetype head = 0;
        // Finds where the cell's length prefix begins; span.start lies after that prefix, and the
        // prefix has to be replaced along with the text.
        for (int i = 0; i < column; ++i) {
            qsizetype size = 0;
            readVarint(m_cells, &head, &size);
            head += size;
        }
        const qsizetype tail = m_cells.size() - span.end;
        QByteArray out;
        out.reserve(head + cellBytes(text) + tail);
        out.append(m_cells.constData(), head);
        appendCell(&out, text);
        out.append(m_cells.constData() + span.end, tail);
        m_cells = std::move(out);
    } else {
        // Cells missing before it are empty.
        int have = 0;
        // Counts the cells already present; the loop header advances the count while the body
        // moves from cell to cell.
        for (qsizetype pos = 0; pos < m_cells.size(); ++have) {
            qsizetype size = 0;
            readVarint(m_cells, &pos, &size);
            pos += size;
        }
        QByteArray out;
        out.reserve(m_cells.size() + (column - have) + cellBytes(text));
        out.append(m_cells);
        // With two cells present and column 4 written, columns 2 and 3 each get one zero byte. The
        // reserve above counts on exactly one byte for each of these.
        for (int i = have; i < column; ++i)
            writeVarint(&out, 0);
        appendCell(&out, text);
        m_cells = std::move(out);
    }
    changed(column);
}

void ListItem::setCellTexts(std::initializer_list<QStringView> texts) {
    qsizetype size = 0;
    for (QStringView text : texts)
        size += cellBytes(text);
    // One buffer of exactly the cells' size: a big list holds a million of them.
    QByteArray out;
    out.reserve(size);
    for (QStringView text : texts)
        appendCell(&out, text);
    // Replaces the whole row: columns beyond the given texts read as empty afterwards, whatever
    // they held before.
    m_cells = std::move(out);
    changed();
}

void ListItem::setText(const QString& text) {
    setCellText(0, text);
}

static void checkSubItem(const ListItem* item, int n) {
    // Column 0 is the row's own text, so sub-items start at 1. A row without a view counts as
    // having no columns, and every n raises the error.
    const int columns = item->ListView() ? item->ListView()->ColumnHeaders().Count() : 0;
    if (n < 1 || n >= columns)
        throw AppError(35600, QStringLiteral("Index out of bounds"), "ListItem.SubItems");
}

QString ListItem::SubItems(int n) const {
    checkSubItem(this, n);
    return cellText(n);
}

void ListItem::setSubItems(int n, const QString& text) {
    checkSubItem(this, n);
    setCellText(n, text);
}

ListSubItem ListItem::ListSubItems(int n) {
    checkSubItem(this, n);
    return ListSubItem(this, n);
}

Variant ListItem::SmallIcon() const {
    // 0xFFFF marks an icon for which the model gave no code; its original value is then kept in
    // the extras block. Any other code is turned back into a value by the model.
    if (m_smallIcon == 0xFFFF)
        return m_extras ? m_extras->smallIcon : Variant();
    return m_view ? m_view->m_model->iconValue(m_smallIcon) : Variant();
}

void ListItem::setSmallIcon(const Variant& indexOrKey) {
    if (!m_view)
        return;
    m_smallIcon = m_view->m_model->iconCode(indexOrKey);
    if (m_smallIcon == 0xFFFF)
        extras().smallIcon = indexOrKey;
    changed(0);
}

Variant ListItem::Icon() const {
    return m_extras ? m_extras->icon : Variant();
}

void ListItem::setIcon(const Variant& indexOrKey) {
    // An empty value needs no new block, as the getter returns empty without one, but an existing
    // block must be overwritten to drop the old value. setTag follows the same rule.
    if (!indexOrKey.isEmpty() || m_extras)
        extras().icon = indexOrKey;
}

Variant ListItem::Tag() const {
    return m_extras ? m_extras->tag : Variant();
}

void ListItem::setTag(const Variant& tag) {
    if (!tag.isEmpty() || m_extras)
        extras().tag = tag;
}

bool ListItem::Selected() const {
    return m_view && m_view->isRowSelected(this);
}

void ListItem::setSelected(bool selected) {
    if (m_view)
        m_view->selectRow(this, selected);
}

void ListItem::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    // The state is kept even while the list shows no checkboxes; only the repaint is skipped.
    if (m_view && m_view->Checkboxes())
        changed(0);
}

bool ListItem::EnsureVisible() {
    if (!m_view)
        return false;
    const QModelIndex index = m_view->m_model->indexOf(this);
    if (!index.isValid())
        return false;
    m_view->scrollTo(index);
    return true;
}

void ListItem::setIndentAndState(int indent, int stateImage) {
    if (indent == m_indent && stateImage == m_stateImage)
        return;
    m_indent = static_cast<int16_t>(indent);
    m_stateImage = static_cast<int16_t>(stateImage);
    changed(0);
}

ListItem::Extras& ListItem::extras() {
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

// Null means that the column has no look of its own. Reading through here allocates nothing,
// whereas lookFor creates the block and the entry when they are absent.
ListItem::CellLook* ListItem::look(int column) const {
    if (!m_extras)
        return nullptr;
    for (CellLook& cell : m_extras->cells)
        if (cell.column == column)
            return &cell;
    return nullptr;
}

ListItem::CellLook& ListItem::lookFor(int column) {
    if (CellLook* found = look(column))
        return *found;
    extras().cells.push_back(CellLook{column, {}, false, {}});
    return m_extras->cells.back();
}

void ListItem::changed(int column) {
    if (m_view)
        m_view->m_model->rowChanged(this, column);
}
