/*
 * Keeps the cell texts of a list row packed in one byte buffer, and its rarer properties in an
 * extras block made on first need. The buffer opens with its size, and a cell is found by walking
 * from the first one, so a changed text means building a new buffer and handing it to setCells().
 * A row can also lie in an arena with its first buffer right behind it; one flag for the row and
 * one for the buffer tell how each is released. Changes that show on screen end in changed(),
 * which passes them to the view's model when there is a view.
 */
#include "ListItem.h"

#include "CellHeads.h"
#include "ListViewCtl.h"
#include "ListViewModel.h"
#include "RowArena.h"
#include "platform/core/AppError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Cell texts packed one after another. Per cell: a varint of its length
// times two, plus one when a shared head comes first; the head's pointer
// then, unaligned; then the length's bytes, UTF-8.
struct CellSpan {
    const char* head = nullptr; // kept by the list's CellHeads, or none
    qsizetype begin = 0;        // of the cell's varint
    qsizetype start = 0;        // of the bytes after the head
    qsizetype size = 0;
    qsizetype end = 0; // after the bytes: where the next cell begins
};

// A row's packed cells as read.
struct CellBytes {
    const char* data;
    qsizetype size;
};

constexpr qsizetype kHeadBytes = sizeof(const char*);

// Seven bits a byte, lowest first, the high bit set while more follow: 300 is stored as 0xAC 0x02,
// read as 44 + (2 << 7). When the buffer ends first, the result is false and *value is untouched;
// readCell() relies on this to notice the end.
bool readVarint(CellBytes buf, qsizetype* pos, qsizetype* value) {
    qsizetype v = 0;
    int shift = 0;
    while (*pos < buf.size) {
        const auto byte = static_cast<unsigned char>(buf.data[*pos]);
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

// The loop runs at least once, so zero still takes a byte; an empty cell is that single byte. The
// value must not be negative, as shifting it right would never reach zero.
char* writeVarint(char* out, qsizetype value) {
    do {
        unsigned char byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        *out++ = static_cast<char>(byte);
    } while (value);
    return out;
}

// Must agree with writeVarint(), since buffers are sized by it. As cell lengths are stored
// doubled, a text of 63 bytes needs one byte here (126) and one of 64 bytes two (128).
qsizetype varintBytes(qsizetype value) {
    qsizetype n = 1;
    while (value >>= 7)
        ++n;
    return n;
}

// The cell at pos, pos then after it; false past the last cell.
bool readCell(CellBytes buf, qsizetype* pos, CellSpan* cell) {
    const qsizetype begin = *pos;
    qsizetype tag = 0;
    if (!readVarint(buf, pos, &tag))
        return false;
    cell->begin = begin;
    cell->head = nullptr;
    // A tag of 10 means five bytes of text and no head; a tag of 11 means a head pointer and then
    // five bytes. The pointer is copied out with memcpy because its address may not be aligned for
    // a direct read.
    if (tag & 1) {
        std::memcpy(&cell->head, buf.data + *pos, sizeof cell->head);
        *pos += kHeadBytes;
    }
    cell->start = *pos;
    cell->size = tag >> 1;
    *pos += cell->size;
    cell->end = *pos;
    return true;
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
    // Has to match what writeCell() writes: "é" is one UTF-16 unit but two UTF-8 bytes, so its
    // cell takes three bytes with the length.
    const qsizetype size = isAscii(text) ? text.size() : text.toUtf8().size();
    return varintBytes(size << 1) + size;
}

// Stores the text whole, with no shared head, and returns the place after it. The caller must have
// left cellBytes(text) bytes of room.
char* writeCell(char* out, QStringView text) {
    if (isAscii(text)) {
        out = writeVarint(out, text.size() << 1);
        for (QChar c : text)
            *out++ = static_cast<char>(c.unicode());
        return out;
    }
    const QByteArray bytes = text.toUtf8();
    out = writeVarint(out, bytes.size() << 1);
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    return out + bytes.size();
}

char* writeBytes(char* out, const char* from, qsizetype size) {
    // A row without cells has a null data pointer, which memcpy must not be given even for no
    // bytes.
    if (size > 0)
        std::memcpy(out, from, size_t(size));
    return out + size;
}

// Cells from UTF-8 texts, each with its shared head or none.
using Heads = QVarLengthArray<const char*, 8>;

// A cell's bytes after its head.
QByteArrayView restOf(QByteArrayView cell, const char* head) {
    // The cell must begin with the head's bytes, which are cut off by length without being
    // compared.
    return head ? cell.sliced(CellHeads::bytes(head).size()) : cell;
}

// Counts the cells alone, without the size that opens the buffer. With 8-byte pointers, a headed
// cell with five further bytes takes 1 + 8 + 5 = 14.
qsizetype utf8CellsSize(std::span<const QByteArrayView> cells, const Heads& heads) {
    qsizetype size = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const qsizetype rest = restOf(cells[i], heads[qsizetype(i)]).size();
        size += varintBytes(rest << 1) + (heads[qsizetype(i)] ? kHeadBytes : 0) + rest;
    }
    return size;
}

// Writes as many bytes as utf8CellsSize() counts for the same cells and heads; a change to one
// needs the same change in the other.
void writeUtf8Cells(char* at, std::span<const QByteArrayView> cells, const Heads& heads) {
    for (size_t i = 0; i < cells.size(); ++i) {
        // What goes into the buffer is the pointer itself, not the text behind it, so the head
        // must outlive the row's cells.
        const char* head = heads[qsizetype(i)];
        const QByteArrayView rest = restOf(cells[i], head);
        at = writeVarint(at, rest.size() << 1 | (head ? 1 : 0));
        if (head)
            at = writeBytes(at, reinterpret_cast<const char*>(&head), kHeadBytes);
        at = writeBytes(at, rest.data(), rest.size());
    }
}

// The cells of a row's buffer, after their size.
CellBytes cellsIn(const char* buffer) {
    if (!buffer)
        return {nullptr, 0};
    qsizetype pos = 0;
    qsizetype size = 0;
    // The buffer's length is not known until this number is read, so no real bound can be given;
    // the varint ends itself at its first byte without the high bit.
    readVarint({buffer, std::numeric_limits<qsizetype>::max()}, &pos, &size);
    return {buffer + pos, size};
}

// The span of cell n, or false when the buffer holds fewer cells (the
// span's begin and end are then where the buffer ends).
bool findCell(CellBytes buf, int n, CellSpan* span) {
    qsizetype pos = 0;
    for (int i = 0;; ++i) {
        if (!readCell(buf, &pos, span)) {
            span->begin = span->start = span->end = pos;
            return false;
        }
        if (i == n)
            return true;
    }
}

// The largest number of 16 digits, 10^16 - 1, is below 2^56 (about 7.2 * 10^16), so it fits under
// the prefix letter in the top byte.
constexpr int kMaxKeyDigits = 16;

} // namespace

ListItem::ListItem(ListViewCtl* view) : m_view(view) {}

ListItem::~ListItem() {
    // The view is told first, while the item's key and cells can still be read.
    if (m_view)
        m_view->itemDestroyed(this);
    // Asks about the buffer, not the row: an arena row whose text was replaced later owns a buffer
    // from the heap.
    if (!m_cellsInArena)
        delete[] m_cells;
}

// Counts from 1; 0 means the row has no view or the model does not find it.
int ListItem::Index() const {
    if (!m_view)
        return 0;
    const int row = m_view->m_model->rowOf(this);
    return row < 0 ? 0 : row + 1;
}

// Packs one ASCII letter and a number into 64 bits: "K42" becomes 0x4B in the top byte and 42
// below it. A key of another form gives 0, which no packed key can equal as its letter is never
// zero; setKey() then keeps the text.
uint64_t ListItem::numberKeyOf(const QString& key) {
    if (key.size() < 2 || key.size() > kMaxKeyDigits + 1)
        return 0;
    const char16_t prefix = key[0].unicode();
    if (!((prefix >= u'A' && prefix <= u'Z') || (prefix >= u'a' && prefix <= u'z')))
        return 0;
    // "K007" would come back from keyOfNumber() as "K7", so keys with a leading zero stay text.
    // "K0" is turned away too.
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

// Accepts the same letters and numbers as the text form above, so that a key gets one code
// whichever way it is given.
uint64_t ListItem::numberKeyOf(QChar prefix, int64_t number) {
    constexpr int64_t kLimit = 10'000'000'000'000'000; // 10^kMaxKeyDigits
    const char16_t c = prefix.unicode();
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) || number < 1 || number >= kLimit)
        return 0;
    return (uint64_t(c) << 56) | uint64_t(number);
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
    // Told before the key is stored, with both keys passed along; if this throws, the item still
    // has its old key.
    if (m_view)
        m_view->m_items.keyChanged(this, old, key);
    m_numberKey = numberKeyOf(key);
    // A key is held in one form at a time, and Key() looks at the number first, so the text form
    // is emptied when a number takes over.
    if (m_numberKey) {
        if (m_extras)
            m_extras->textKey.clear();
    } else if (!key.isEmpty() || m_extras) {
        // An empty key gets here only when the extras exist already, to clear an older text;
        // otherwise no block is made for it.
        extras().textKey = key;
    }
}

QString ListItem::cellText(int column) const {
    const Utf8Cell cell = cellUtf8(column);
    if (cell.head.isEmpty())
        return QString::fromUtf8(cell.rest);
    // One conversion of the whole text: its head and rest are one UTF-8 text.
    QVarLengthArray<char, 256> bytes;
    // If a character's bytes were split between head and rest, converting each part alone would
    // spoil it. Texts up to 256 bytes are joined without a heap allocation.
    bytes.append(cell.head.data(), cell.head.size());
    bytes.append(cell.rest.data(), cell.rest.size());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// The views point into the row's buffer and the shared heads, so they must not be used after the
// row's cells are set again or the row is gone. A missing cell gives empty views.
ListItem::Utf8Cell ListItem::cellUtf8(int column) const {
    const CellBytes cells = cellsIn(m_cells);
    CellSpan span;
    if (column < 0 || !findCell(cells, column, &span))
        return {};
    return {span.head ? CellHeads::bytes(span.head) : QByteArrayView(),
            QByteArrayView(cells.data + span.start, span.size)};
}

QByteArray ListItem::Utf8Cell::toByteArray() const {
    QByteArray bytes;
    bytes.reserve(size());
    bytes.append(head);
    bytes.append(rest);
    return bytes;
}

// Appends without clearing and puts no separator between texts; a caller that folds several must
// note the size of the vector after each.
void ListItem::appendFoldedText(const QString& text, std::vector<char16_t>& to) {
    const QChar* at = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = at[i].unicode();
        // A pair folds as one letter; a surrogate alone stands for itself.
        if (QChar::isHighSurrogate(c) && i + 1 < n && at[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), at[++i].unicode());
        // Folding works on the whole code point: U+10400 comes in as D801 DC00 and goes out as
        // D801 DC28, which folding the halves separately would miss.
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            to.push_back(QChar::highSurrogate(c));
            to.push_back(QChar::lowSurrogate(c));
        } else {
            to.push_back(char16_t(c));
        }
    }
}

// Only the result's sign has a meaning. ASCII bytes are compared in place, and an early difference
// decides before later bytes are seen; the first byte beyond ASCII in either text sends both whole
// texts to QString.
int ListItem::compareCellUtf8(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80)
            return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive);
        // Letter case ignored the way the texts' comparison folds it: to lower case.
        const int la = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca;
        const int lb = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    // One is the start of the other: the longer in bytes is the longer text.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void ListItem::setCellText(int column, const QString& text) {
    if (column < 0)
        return;
    const CellBytes cells = cellsIn(m_cells);
    CellSpan span;
    if (findCell(cells, column, &span)) {
        // Rewrite the cell in place of its old length and bytes.
        const qsizetype head = span.begin;
        // For cells "ab", "c" and "d" (3 + 2 + 2 bytes), setting column 1 to "xyz" keeps 3 bytes
        // before and 2 after, and the new cells take 3 + 4 + 2 = 9.
        const qsizetype tail = cells.size - span.end;
        const qsizetype size = head + cellBytes(text) + tail;
        char* at = nullptr;
        std::unique_ptr<char[]> out = newCells(size, &at);
        at = writeBytes(at, cells.data, head);
        at = writeCell(at, text);
        writeBytes(at, cells.data + span.end, tail);
        // The old buffer is released here, so this has to come after both copies from it. The new
        // cell holds its text whole, even if the old one had a shared head.
        setCells(std::move(out));
    } else {
        // Cells missing before it are empty.
        int have = 0;
        for (qsizetype pos = 0; readCell(cells, &pos, &span);)
            ++have;
        // Each cell missing in between takes one zero byte: a row with one cell that gets a text
        // in column 3 has two of them added first.
        const qsizetype size = cells.size + (column - have) + cellBytes(text);
        char* at = nullptr;
        std::unique_ptr<char[]> out = newCells(size, &at);
        at = writeBytes(at, cells.data, cells.size);
        for (int i = have; i < column; ++i)
            at = writeVarint(at, 0);
        writeCell(at, text);
        setCells(std::move(out));
    }
    changed(column);
}

// Replaces the whole row: cells beyond the given texts are dropped, not kept.
void ListItem::setCellTexts(std::initializer_list<QStringView> texts) {
    qsizetype size = 0;
    for (QStringView text : texts)
        size += cellBytes(text);
    // One buffer of exactly the cells' size: a big list holds a million of them.
    char* at = nullptr;
    std::unique_ptr<char[]> out = newCells(size, &at);
    for (QStringView text : texts)
        at = writeCell(at, text);
    setCells(std::move(out));
    changed();
}

// The new buffer is filled before the old one is released, so the given views may point into this
// row's own cells.
void ListItem::setCellsUtf8(std::span<const QByteArrayView> cells) {
    const Heads heads(qsizetype(cells.size()), nullptr);
    const qsizetype size = utf8CellsSize(cells, heads);
    char* at = nullptr;
    std::unique_ptr<char[]> out = newCells(size, &at);
    writeUtf8Cells(at, cells, heads);
    setCells(std::move(out));
    changed();
}

// Takes over the buffer, null meaning no cells. Old cells in an arena are just left there, as
// their memory belongs to the arena.
void ListItem::setCells(std::unique_ptr<char[]> cells) {
    if (!m_cellsInArena)
        delete[] m_cells;
    m_cells = cells.release();
    m_cellsInArena = false;
    if (m_view)
        m_view->m_model->textsChanged();
}

ListItem* ListItem::newInArena(RowArena& arena, ListViewCtl* view,
                               std::span<const QByteArrayView> cells, CellHeads* shared) {
    static_assert(alignof(ListItem) <= RowArena::kAlign);
    static_assert(sizeof(ListItem) <= 40, "a big list holds a million rows");
    Heads heads(qsizetype(cells.size()), nullptr);
    if (shared)
        for (size_t i = 0; i < cells.size(); ++i)
            heads[qsizetype(i)] = shared->headOf(cells[i], arena);
    const qsizetype size = utf8CellsSize(cells, heads);
    // Comes before the row's block is allocated, so a row that is too large throws without an item
    // having been made.
    checkCellsSize(size);
    const qsizetype buffer = size > 0 ? varintBytes(size) + size : 0;
    void* at = arena.allocate(sizeof(ListItem) + size_t(buffer));
    auto* item = new (at) ListItem(view);
    item->m_inArena = true;
    if (size > 0) {
        // The cells start right behind the object, in the same block; being plain bytes, they need
        // no alignment.
        item->m_cells = reinterpret_cast<char*>(item + 1);
        item->m_cellsInArena = true;
        writeUtf8Cells(writeVarint(item->m_cells, size), cells, heads);
    }
    return item;
}

void ListItem::Deleter::operator()(ListItem* item) const {
    // The destructor must run for an arena row as well: it tells the view and frees the extras and
    // any heap buffer. Only the row's own memory is left to the arena.
    if (item->m_inArena)
        item->~ListItem();
    else
        delete item;
}

void ListItem::checkCellsSize(qsizetype size) {
    // A row of more text is refused whole, before any of it is written.
    if (size > qsizetype(std::numeric_limits<uint32_t>::max()))
        throw AppError(7, QStringLiteral("Out of memory"), "ListItem");
}

// Makes an uninitialised buffer with its size written first and points *at to where the cells go:
// 200 bytes of cells take 202. The caller must fill exactly that size. For size 0 both pointers
// are null, which cellsIn() reads as no cells.
std::unique_ptr<char[]> ListItem::newCells(qsizetype size, char** at) {
    checkCellsSize(size);
    if (size == 0) {
        *at = nullptr;
        return nullptr;
    }
    std::unique_ptr<char[]> cells(new char[size_t(varintBytes(size) + size)]);
    *at = writeVarint(cells.get(), size);
    return cells;
}

void ListItem::setText(const QString& text) {
    setCellText(0, text);
}

static void checkSubItem(const ListItem* item, int n) {
    // Column 0 is the item's own text, so sub-items run from 1 to one less than the column count.
    // A row without a view counts no columns, and any n throws.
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
    if (m_smallIcon == 0xFFFF)
        return m_extras ? m_extras->smallIcon : Variant();
    return m_view ? m_view->m_model->iconValue(m_smallIcon) : Variant();
}

void ListItem::setSmallIcon(const Variant& indexOrKey) {
    if (!m_view)
        return;
    m_smallIcon = m_view->m_model->iconCode(indexOrKey);
    // 0xFFFF marks a value without a code of its own, which is then kept as given in the extras,
    // where SmallIcon() looks for it.
    if (m_smallIcon == 0xFFFF)
        extras().smallIcon = indexOrKey;
    changed(0);
}

Variant ListItem::Icon() const {
    return m_extras ? m_extras->icon : Variant();
}

void ListItem::setIcon(const Variant& indexOrKey) {
    // An empty value makes no extras block just to hold nothing, but does overwrite an icon set
    // earlier. setTag() does the same.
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
    // The state is kept in any case; the model hears of it only while the view shows check boxes.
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
    // Returning early also spares a row the extras block that the lines below would make for
    // values it already has.
    if (indent == Indent() && stateImage == StateImage())
        return;
    extras().indent = static_cast<int16_t>(indent);
    extras().stateImage = static_cast<int16_t>(stateImage);
    changed(0);
}

ListItem::Extras& ListItem::extras() {
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

// Returns null for a column without a look of its own and makes nothing; lookFor() is the one that
// adds an entry.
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

// A row without a view has no model to tell, so its texts can be set before it belongs to a list.
void ListItem::changed(int column) {
    if (m_view)
        m_view->m_model->rowChanged(this, column);
}
