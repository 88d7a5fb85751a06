/*
 * Keeps the cells in two containers at once: a vector for insertion order and a hash for lookup by
 * key, both holding the same shared pointers. Add and AddThumb build a cell completely and then
 * hand it to insert, the one place where both containers grow. Remove and ClearAll must likewise
 * shrink both, or iteration and lookup would disagree.
 */
#include "clsThumbs.h"

#include "platform/core/AppError.h"

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void raiseMissing() {
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"),
                   QStringLiteral("clsThumbs"));
}

} // namespace

void clsThumbs::insert(const QString& key, const ThumbPtr& thumb) {
    // Tested before either container is touched, so a refused key changes nothing. QHash::insert
    // alone would replace the old entry and leave its cell in the vector.
    if (m_byKey.contains(key))
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of "
                                      "this collection"),
                       QStringLiteral("clsThumbs"));
    m_byKey.insert(key, thumb);
    m_items.push_back(thumb);
}

// Nothing is drawn here: the new cell has no picture, name or marks until the caller sets them.
ThumbPtr clsThumbs::Add(PictureBox* Target, int32_t Size, int32_t Left, int32_t Top, int32_t row,
                        int32_t col, const QString& key) {
    auto thumb = std::make_shared<clsThumb>();
    thumb->Target = Target;
    thumb->SetSize(Size);
    thumb->SetLeft(Left);
    thumb->SetTop(Top);
    thumb->row = row;
    thumb->col = col;
    thumb->key = key;
    insert(key, thumb);
    return thumb;
}

ThumbPtr clsThumbs::AddThumb(const ThumbPtr& Thumb) {
    auto c = std::make_shared<clsThumb>();
    // Must be set before the marks are copied. The focus border is drawn by inversion, so drawing
    // it again for the copy would wipe it off the surface.
    c->Cloning = true;
    c->Target = Thumb->Target;
    c->pic = Thumb->pic;
    c->SetSize(Thumb->Size());
    c->SetLeft(Thumb->Left());
    c->SetTop(Thumb->Top());
    c->row = Thumb->row;
    c->col = Thumb->col;
    c->key = Thumb->key;
    c->Name = Thumb->Name;
    c->path = Thumb->path;
    c->FileSize = Thumb->FileSize;
    c->Width = Thumb->Width;
    c->height = Thumb->height;
    c->SetSelected(Thumb->Selected());
    c->SetHasFocus(Thumb->HasFocus());
    c->Cloning = false;
    // Raises 457 while this collection still holds the key, so a cell cannot be copied into the
    // collection it is in.
    insert(Thumb->key, c);
    return c;
}

// Unlike Remove, this leaves the drawn squares on the surface.
void clsThumbs::ClearAll() {
    while (!m_items.empty()) {
        m_byKey.remove(m_items.back()->key);
        m_items.pop_back();
    }
    m_byKey.clear();
}

ThumbPtr clsThumbs::Find(const QString& key) const {
    return m_byKey.value(key);
}

ThumbPtr clsThumbs::Item(const QString& key) const {
    ThumbPtr thumb = Find(key);
    if (!thumb)
        raiseMissing();
    return thumb;
}

int32_t clsThumbs::SelCount() const {
    return static_cast<int32_t>(std::count_if(m_items.begin(), m_items.end(),
                                              [](const ThumbPtr& t) { return t->Selected(); }));
}

int64_t clsThumbs::SelSize() const {
    double total = 0;
    // Summed as a double, which is exact for whole byte counts up to 2^53; with nothing selected
    // the result is 0.
    for (const ThumbPtr& t : m_items)
        if (t->Selected())
            total += double(t->FileSize);
    return std::llround(total);
}

void clsThumbs::Remove(const QString& key) {
    // A missing key raises error 5 before anything changes. This pointer also keeps the cell alive
    // until the end, even if key refers to the cell's own key string.
    ThumbPtr thumb = Item(key);
    thumb->EraseThumb();
    m_byKey.remove(key);
    m_items.erase(std::find(m_items.begin(), m_items.end(), thumb));
}
