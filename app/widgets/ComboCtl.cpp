/*
 * Pairs an editable Qt combo box with a vector of item records: m_items holds keys and texts, and
 * each combo row carries its item's Idx as data, which links a selected row back to its key.
 * Choices made by the user and those set from code meet in clickPath, which compares the present
 * key with m_oldId and emits IdChanged when they differ. Typed text takes another road: userTyped
 * drops the selection, and lostFocus later tries to match the text to an entry. The combo rows and
 * m_items must be filled and cleared together, or the lookup by Idx breaks.
 */
#include "ComboCtl.h"

#include "ComboListSource.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <cmath>
#include <functional>

namespace {

// The inner combo: tells before its list drops down, and stays shut while
// the control is locked.
class InnerCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> droppingDown;
    bool locked = false;

    // The locked test comes first, so a locked box does not announce a drop that never happens.
    // The callback runs before the base class opens the list, which lets a host still change the
    // entries.
    void showPopup() override {
        if (locked)
            return;
        if (droppingDown)
            droppingDown();
        QComboBox::showPopup();
    }
};

bool present(const Variant& v) {
    return !v.isEmptyOrNull();
}

// Whether the selected key differs from the one last reported.
bool keyChanged(const Variant& id, const Variant& oldId) {
    // Null and empty both count as "no key", so going from one to the other is no change. Two
    // present keys are compared as text.
    if (present(id) != present(oldId))
        return true;
    return present(id) && id.toString() != oldId.toString();
}

} // namespace

ComboCtl::ComboCtl(QWidget* parent) : QWidget(parent) {
    auto* combo = new InnerCombo(this);
    combo->droppingDown = [this] { emit ListDroppedDown(); };
    m_ocb = combo;
    m_ocb->setEditable(true);
    // Without this, Return on typed text would add a combo row that has no record in m_items.
    m_ocb->setInsertPolicy(QComboBox::NoInsert);
    m_ocb->setCompleter(nullptr);
    m_ocb->move(0, 0);
    m_cover = new QLabel(this);
    m_cover->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_cover->setFont(QFont(QStringLiteral("MS Sans Serif"), 9));
    m_cover->hide();
    setFocusProxy(m_ocb);
    resize(m_ocb->sizeHint());

    // Qt emits activated for a choice by the user, not for setCurrentIndex; selections from code
    // reach clickPath through selectFromCode instead.
    connect(m_ocb, &QComboBox::activated, this, [this](int) { clickPath(); });
    // A choice longer than the box shows its start, not its end ("rimary key").
    connect(m_ocb, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_ocb->lineEdit()->hasFocus())
            m_ocb->lineEdit()->setCursorPosition(0);
    });
    // textEdited stays silent when code sets the text, so userTyped sees the user's typing alone.
    connect(m_ocb->lineEdit(), &QLineEdit::textEdited, this, &ComboCtl::userTyped);
    connect(m_ocb->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { emit ListScrolled(); });
    m_ocb->installEventFilter(this);
    // Both the box and its edit are watched, since either can receive the FocusOut that ends an
    // entry.
    m_ocb->lineEdit()->installEventFilter(this);
}

ComboCtl::~ComboCtl() {
    // The inner widgets go first, so that no focus change of theirs reaches
    // a half-destroyed control.
    m_ocb->removeEventFilter(this);
    // The child widgets themselves are deleted later, by QWidget's destructor, when the members of
    // this class are already gone.
    m_ocb->lineEdit()->removeEventFilter(this);
}

QString ComboCtl::selectedText() const {
    const int index = m_ocb->currentIndex();
    return index >= 0 ? m_ocb->itemText(index) : QString();
}

int ComboCtl::ListCount() const {
    return m_ocb->count();
}

int ComboCtl::ListIndex() const {
    return m_ocb->currentIndex();
}

// Gives null when nothing is selected, and an empty Variant when the selected row has no matching
// record.
Variant ComboCtl::Id() const {
    const int index = m_ocb->currentIndex();
    if (index < 0)
        return Variant::null();
    const int idx = m_ocb->itemData(index).toInt();
    for (const auto& item : m_items)
        if (item->Idx == idx)
            return Variant(item->key);
    return {};
}

void ComboCtl::setId(const Variant& value) {
    if (!present(value)) {
        m_ocb->setCurrentIndex(-1);
        m_cover->setText(QString());
        return;
    }
    const QString key = value.toString();
    int entry = -1;
    // The first record with the key wins if keys repeat. An unknown key leaves entry at -1, which
    // clears the selection.
    for (const auto& item : m_items) {
        if (item->key == key) {
            entry = m_ocb->findData(item->Idx);
            break;
        }
    }
    selectFromCode(entry);
    m_cover->setText(selectedText());
}

Variant ComboCtl::ListValue() const {
    const int index = m_ocb->currentIndex();
    return index >= 0 ? Variant(m_ocb->itemText(index)) : Variant();
}

void ComboCtl::setListValue(const Variant& value) {
    if (!present(value)) {
        m_ocb->setCurrentIndex(-1);
        return;
    }
    const QString text = value.toString();
    // The match is exact, case included, and the first equal text wins. When no entry matches, the
    // selection stays as it was.
    for (int i = 0; i < m_ocb->count(); ++i) {
        if (m_ocb->itemText(i) == text) {
            selectFromCode(i);
            return;
        }
    }
}

void ComboCtl::selectFromCode(int index) {
    // The old index is kept because setCurrentIndex overwrites it. Selecting row 2 while row 2 is
    // current, or passing -1, does not run the click path.
    const int before = m_ocb->currentIndex();
    m_ocb->setCurrentIndex(index);
    // The combo reports a click whenever code picks another entry.
    if (index >= 0 && index != before)
        clickPath();
}

void ComboCtl::clickPath() {
    const Variant id = Id();
    if (keyChanged(id, m_oldId)) {
        // Stored before the signal goes out, so that a handler which selects something else is
        // compared with the new key and not with the one before it.
        m_oldId = id;
        emit IdChanged();
        // The handler may have changed the selection.
        const Variant key = Id();
        const Variant text = ListValue();
        // Matches the entry LoadList puts first on request: text "New" in any case with key -1. An
        // ordinary entry called "New" with key 7 does not count.
        if (text.toString().toLower() == QLatin1String("new") && key.isNumeric() &&
            key.toDouble() == -1)
            emit NewItemClicked();
    }
    // Sent even when the key is the same, for instance when the user chooses the current entry
    // again.
    emit SelectionChecked();
}

// Settles what was typed once the focus leaves. A text equal to an entry selects it, and the click
// path then runs from selectFromCode; the second run at the end finds the key already reported and
// emits just SelectionChecked, unless a handler has changed the selection.
void ComboCtl::lostFocus() {
    // Copied first, because selecting an entry can rewrite the edit's text.
    const QString typed = m_ocb->currentText();
    setListValue(Variant(typed));
    if (!typed.isEmpty() && m_ocb->currentIndex() < 0) {
        QString newText = typed;
        emit NotIlList(&newText);
    }
    clickPath();
}

void ComboCtl::userTyped(const QString& text) {
    // Typing leaves the list: no entry is selected until one is chosen.
    if (m_ocb->currentIndex() < 0 || m_ocb->itemText(m_ocb->currentIndex()) == text)
        return;
    QLineEdit* edit = m_ocb->lineEdit();
    const int cursor = edit->cursorPosition();
    {
        // Setting the index to -1 makes Qt empty the edit of an editable combo, so the typed text
        // is put back. The edit's signals are blocked to hide this round trip, and the cursor is
        // restored afterwards because setText moves it to the end.
        const QSignalBlocker block(edit);
        m_ocb->setCurrentIndex(-1);
        edit->setText(text);
    }
    edit->setCursorPosition(cursor);
}

bool ComboCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Qt has already moved the application's focus when FocusOut arrives, so this is the
        // widget that receives it, or null when none does.
        QWidget* next = QApplication::focusWidget();
        const bool staysInside = next && (next == m_ocb || m_ocb->isAncestorOf(next));
        // Opening the drop-down list, or moving between the box and its own parts, does not end
        // the entry.
        if (focus->reason() != Qt::PopupFocusReason && !staysInside)
            lostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

QColor ComboCtl::BackColor() const {
    return m_ocb->palette().color(QPalette::Base);
}

void ComboCtl::setBackColor(const QColor& color) {
    // The same colour goes into two palette roles because the combo's edit paints its background
    // with Base and the label with Window.
    for (QWidget* w : {static_cast<QWidget*>(m_ocb), static_cast<QWidget*>(m_cover)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, color);
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
    }
    // A label does not fill its background by itself, so the colour would not show without this.
    m_cover->setAutoFillBackground(true);
}

QColor ComboCtl::ForeColor() const {
    return m_ocb->palette().color(QPalette::Text);
}

void ComboCtl::setForeColor(const QColor& color) {
    for (QWidget* w : {static_cast<QWidget*>(m_ocb), static_cast<QWidget*>(m_cover)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, color);
        pal.setColor(QPalette::WindowText, color);
        w->setPalette(pal);
    }
}

int32_t ComboCtl::TextAlign() const {
    return m_ocb->layoutDirection() == Qt::RightToLeft ? 3 : 1;
}

void ComboCtl::setTextAlign(int32_t align) {
    // Any value other than 3 means left to right, so setting 2 reads back as 1.
    const bool rtl = align == 3;
    m_ocb->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_cover->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_cover->setAlignment(Qt::AlignVCenter | ui::SideAlignment(rtl));
}

bool ComboCtl::Enabled() const {
    return m_ocb->isEnabled();
}

void ComboCtl::setEnabled(bool enabled) {
    m_ocb->setEnabled(enabled);
    // The label takes over the selected text before it replaces the combo. Text that was typed but
    // matches no selected entry is not carried over.
    m_cover->setText(selectedText());
    m_ocb->setVisible(enabled);
    m_cover->setVisible(!enabled);
}

QString ComboCtl::Locked() const {
    return m_locked ? QStringLiteral("True") : QStringLiteral("False");
}

void ComboCtl::SetReaderName(const QString& name) {
    setAccessibleName(name);
    m_ocb->setAccessibleName(name);
    if (QLineEdit* edit = m_ocb->lineEdit())
        edit->setAccessibleName(name);
}

// Accepts "True" or "False" in any case, or a number, where 0 unlocks and other values lock. Text
// of another kind raises a type mismatch before the lock state is touched.
void ComboCtl::setLocked(const QString& value) {
    const QString text = value.trimmed();
    double number = 0;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        m_locked = true;
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        m_locked = false;
    else if (Variant::parseNumber(text, &number))
        m_locked = number != 0;
    else
        throw AppError(13, QStringLiteral("Type mismatch"), "ComboCtl.Locked");
    // Two locks are needed: the flag keeps the list shut, and read-only stops typing in the edit.
    static_cast<InnerCombo*>(m_ocb)->locked = m_locked;
    m_ocb->lineEdit()->setReadOnly(m_locked);
}

QString ComboCtl::Text() const {
    return m_ocb->currentText();
}

void ComboCtl::setText(const QString& text) {
    const QSignalBlocker block(m_ocb->lineEdit());
    // A selected entry whose text differs is dropped first, so that Id does not go on naming an
    // entry the box no longer shows. This must precede setEditText, since clearing the index
    // empties the edit.
    if (m_ocb->currentIndex() >= 0 && selectedText() != text)
        m_ocb->setCurrentIndex(-1);
    m_ocb->setEditText(text);
}

int16_t ComboCtl::FontSize() const {
    // Fractional sizes are rounded to whole points: 8.25 reads as 8.
    return static_cast<int16_t>(std::nearbyint(m_ocb->font().pointSizeF()));
}

void ComboCtl::setFontSize(int16_t size) {
    QFont font = m_ocb->font();
    font.setPointSizeF(size);
    m_ocb->setFont(font);
}

int16_t ComboCtl::FontWeight() const {
    return static_cast<int16_t>(m_ocb->font().weight());
}

void ComboCtl::setFontWeight(int16_t weight) {
    QFont font = m_ocb->font();
    // QFont accepts weights from 1 to 1000, so 0 becomes 1 and 1200 becomes 1000.
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(weight, 1, 1000)));
    m_ocb->setFont(font);
}

void ComboCtl::Clear() {
    // Both lists are emptied together, so numbering starts again at 0 for the next item.
    m_ocb->clear();
    m_items.clear();
}

void ComboCtl::appendEntry(const std::shared_ptr<clsListItem>& item) {
    m_items.push_back(item);
    // The first entry of an empty combo stays unselected, and typed text stays.
    const int before = m_ocb->currentIndex();
    // Qt selects the first row added to an empty combo, moving the index from -1 to 0 and
    // replacing the edit's text. Index and text are saved here and put back below, with the
    // combo's signals blocked during the way back.
    const QString text = m_ocb->currentText();
    m_ocb->addItem(item->Text, QVariant(item->Idx));
    if (m_ocb->currentIndex() != before) {
        const QSignalBlocker block(m_ocb);
        m_ocb->setCurrentIndex(before);
        m_ocb->setEditText(text);
    }
}

void ComboCtl::AddItem(const Variant& ItemX, const QString& itemText) {
    switch (ItemX.kind()) {
    case Variant::Integer:
    case Variant::Long:
    case Variant::LongLong:
    case Variant::String: {
        auto item = std::make_shared<clsListItem>();
        // Idx is the count before the item is added: 0 for the first, 1 for the second.
        // appendEntry stores the same number as the row's data.
        item->Idx = static_cast<int32_t>(m_items.size());
        item->key = ItemX.toString();
        item->Text = itemText;
        appendEntry(item);
        return;
    }
    default:
        throw AppError(424, QStringLiteral("Object required"), "ComboCtl.AddItem");
    }
}

void ComboCtl::AddItem(const std::shared_ptr<clsListItem>& ItemX) {
    if (!ItemX)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       "ComboCtl.AddItem");
    // Overwrites the number in the caller's own record, which the list then shares instead of
    // copying.
    ItemX->Idx = static_cast<int32_t>(m_items.size());
    appendEntry(ItemX);
}

Variant ComboCtl::GetListValueByID(const Variant& key) const {
    const QString wanted = key.toString();
    // The first record with the key decides: null if its text is empty, its text otherwise. An
    // unknown key gives an empty Variant.
    for (const auto& item : m_items)
        if (item->key == wanted)
            return item->Text.isEmpty() ? Variant::null() : Variant(item->Text);
    return {};
}

void ComboCtl::LoadList(const QString& sql, const QString& idfld, const QString& valfld,
                        bool WithNew) {
    try {
        std::unique_ptr<ComboListSource> rows = NewComboListSource();
        rows->open(sql);
        // Cleared after open has returned, so an error raised by open leaves the former entries in
        // place.
        Clear();
        if (WithNew)
            AddItem(Variant(int16_t(-1)), QStringLiteral("New"));
        while (!rows->atEnd()) {
            AddItem(Variant(rows->value(idfld).toString()), rows->value(valfld).toString());
            rows->moveNext();
        }
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
}

void ComboCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_ocb->move(0, 0);
    // The width is compared and reduced in twips, then turned back into pixels. At 20 twips or
    // less the combo keeps its width. The label copies the combo's geometry last, so both cover
    // the same area when they swap.
    const int twips = width() * ListViewCtl::TwipsPerPixel;
    if (twips > 20)
        m_ocb->resize(ListViewCtl::toPixels(twips - 10), m_ocb->height());
    m_cover->setGeometry(m_ocb->geometry());
}
