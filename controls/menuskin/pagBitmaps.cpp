/*
 * Builds and runs a dialog that edits the menu icons of one ctlMenuSkin. SelectionChanged copies
 * the control's icon list into m_list, pvFillLists shows it, and lstMenus_Click moves between
 * entries, saving the one left before showing the next. Icon edits stay in m_list until
 * ApplyChanges hands it back, while pvSaveCurrent writes the font, size and disabled settings
 * straight to the control. m_current is the shown entry's position counted from 1, with 0 for
 * none, and m_updating keeps the page's own filling of its boxes from counting as an edit.
 */
#include "pagBitmaps.h"

#include "cMemoryDC.h"
#include "ctlMenuSkin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using menuskin::IconEntry;
using menuskin::OLE_COLOR;

// There are 1440 twips to the inch, so 15 to a pixel means 96 dpi.
constexpr int kTwipsPerPixel_pagBitmaps = 15;

// Each value is cut down to whole pixels on its own: a width of 1608 becomes 107, not 107.2.
QRect twips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel_pagBitmaps, top / kTwipsPerPixel_pagBitmaps,
            width / kTwipsPerPixel_pagBitmaps, height / kTwipsPerPixel_pagBitmaps};
}

// Shows a row's tab-separated parts as columns, at 10 and 120 dialog units.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the row without its text, which leaves background, selection and focus to
    // it; the columns are then painted on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QStringList parts = text.split(QLatin1Char('\t'));
        const int unit = opt.fontMetrics.averageCharWidth();
        // A horizontal dialog unit is a quarter of the average character width. With a width of 6
        // the columns start at 0, 15 and 180 pixels.
        const int stops[] = {0, 10 * unit / 4, 120 * unit / 4};
        painter->save();
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        for (int i = 0; i < parts.size() && i < 3; ++i) {
            QRect r = opt.rect.adjusted(2 + stops[i], 0, 0, 0);
            if (i + 1 < 3)
                r.setRight(opt.rect.left() + stops[i + 1]);
            // The third column takes whatever is left, so further tabs in it show as spaces
            // instead of opening columns that have no stop.
            const QString shown = i == 2 ? parts.mid(2).join(QLatin1Char(' ')) : parts[i];
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              opt.fontMetrics.elidedText(shown, Qt::ElideRight, r.width()));
        }
        painter->restore();
    }
};

// A picture from a file: icons keep their own transparency.
StdPicture loadPicture(const QString& path) {
    // Asked first: the reader forgets the format once it has read.
    const QByteArray format = QImageReader::imageFormat(path);
    const QImage image = QImageReader(path).read();
    if (image.isNull())
        return {};
    if (format.compare("ico", Qt::CaseInsensitive) == 0)
        return StdPicture::Icon(image);
    return StdPicture::Bitmap(image);
}

// A picture that carries an image is converted directly; one without is painted into a memory DC
// and taken from there. A null pixmap means there was nothing to show.
QPixmap pixmapOf(const StdPicture& picture) {
    if (!picture.image().isNull())
        return QPixmap::fromImage(picture.image());
    if (picture.isNothing())
        return {};
    cMemoryDC dc;
    dc.PaintPicture(picture);
    return dc.hDC() ? QPixmap::fromImage(*dc.hDC()) : QPixmap();
}

// The whole-number result of VB's rounding of a pixel difference, halved
// toward zero.
int half(double difference) {
    return static_cast<int>(std::lround(difference)) / 2;
}

} // namespace

pagBitmaps::pagBitmaps(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Menu Icons"));
    setObjectName(QStringLiteral("pagBitmaps"));
    // The page is laid out for 8-point text.
    QFont pageFont = font();
    pageFont.setPointSizeF(8);
    setFont(pageFont);
    auto* page = new QWidget(this);
    page->setGeometry(twips(0, 0, 5925, 5190));

    createMenuList(page);
    QFont frameFont(QStringLiteral("Arial"));
    frameFont.setPointSizeF(7.5);
    frameFont.setBold(true);
    // Every attribute set, so that the frames' font does not reach them.
    QFont plain = font();
    // Assigning a font its own value looks idle, but it marks the attribute as explicitly set. Qt
    // lets a child inherit any attribute not marked so, and the captions' Arial would come
    // through.
    plain.setFamily(plain.family());
    plain.setPointSizeF(plain.pointSizeF());
    plain.setBold(false);

    createIconFrame(page, frameFont);
    createCommonFrame(page, frameFont);
    // The frames' own font is for their captions only.
    for (QGroupBox* frame : {fraControls, fraCommon}) {
        for (QWidget* child : frame->findChildren<QWidget*>())
            child->setFont(plain);
    }

    sheetButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // The page is 395 by 346 pixels, so its bottom is 345 and the buttons start at 351. With a
    // height of 30 they end inside the dialog's 388.
    sheetButtons->setGeometry(QRect(0, page->geometry().bottom() + 6, page->width() - 8, 30));
    setFixedSize(page->width(), page->height() + 42);

    // Initialize.
    cobMaskColor->addItems({QStringLiteral("#FF00FF - Magenta"), QStringLiteral("#C0C0C0 - Grey")});
    cobSize->addItems({"16", "20", "24", "28", "32"});
    SetModified(false);

    // Connected last, because filling the combo boxes above changes their current index and would
    // reach edited().
    connectControls();
}

void pagBitmaps::createMenuList(QWidget* page) {
    labMenu = new QLabel(QStringLiteral("Menu items:"), page);
    labMenu->setGeometry(twips(84, 84, 1608, 264));
    labNum = new QLabel(page);
    labNum->setObjectName(QStringLiteral("labNum"));
    labNum->setGeometry(twips(1260, 84, 936, 264));
    cmdAdd = new QToolButton(page);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(twips(3996, 84, 300, 285));
    cmdAdd->setText(QStringLiteral("+"));
    cmdAdd->setToolTip(QStringLiteral("Add an icon for the selected menu item"));
    cmdRemove = new QToolButton(page);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdRemove->setGeometry(twips(4332, 84, 300, 285));
    cmdRemove->setText(QStringLiteral("\u2212"));
    cmdRemove->setToolTip(QStringLiteral("Remove the icon of the selected menu item"));
    cmdClear = new QPushButton(QStringLiteral("Clear"), page);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setGeometry(twips(4662, 84, 720, 288));
    lstMenus = new QListWidget(page);
    lstMenus->setObjectName(QStringLiteral("lstMenus"));
    lstMenus->setGeometry(twips(84, 420, 5304, 2640));
    // The rows hold mark, caption and key separated by tabs, and this delegate lays them out as
    // columns. The click handlers split the same text, so a change of its layout must be made in
    // all of them.
    lstMenus->setItemDelegate(new TabStopDelegate(lstMenus));
    lstMenus->setUniformItemSizes(true);
}

void pagBitmaps::createIconFrame(QWidget* page, const QFont& frameFont) {
    fraControls = new QGroupBox(QStringLiteral("Menu Icon"), page);
    fraControls->setObjectName(QStringLiteral("fraControls"));
    fraControls->setGeometry(twips(84, 3108, 3120, 1944));
    fraControls->setFont(frameFont);
    auto* label4 = new QLabel(QStringLiteral("Menu Item:"), fraControls);
    label4->setGeometry(twips(168, 336, 900, 288));
    cobMenus = new QComboBox(fraControls);
    cobMenus->setObjectName(QStringLiteral("cobMenus"));
    cobMenus->setEditable(true);
    cobMenus->setGeometry(twips(1092, 336, 1860, 288));
    auto* label2 = new QLabel(QStringLiteral("Bitmap:"), fraControls);
    label2->setGeometry(twips(168, 756, 900, 288));
    picBmp = new QFrame(fraControls);
    picBmp->setObjectName(QStringLiteral("picBmp"));
    picBmp->setFrameShape(QFrame::StyledPanel);
    picBmp->setGeometry(twips(1092, 756, 1272, 684));
    // The image label lives in this inner widget, which clips it to the inside of the frame while
    // it is dragged. The frame's shape and geometry must be set before contentsRect is read.
    auto* inside = new QWidget(picBmp);
    inside->setObjectName(QStringLiteral("picBmpInside"));
    inside->setGeometry(picBmp->contentsRect());
    imgBmp = new QLabel(inside);
    imgBmp->setObjectName(QStringLiteral("imgBmp"));
    imgBmp->setGeometry(twips(435, 135, 345, 345));
    imgBmp->setCursor(Qt::SizeAllCursor);
    imgBmp->installEventFilter(this);
    cmdOpen = new QToolButton(fraControls);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setGeometry(twips(2436, 756, 300, 285));
    cmdOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cmdOpen->setToolTip(QStringLiteral("Load a picture from a file"));
    auto* label3 = new QLabel(QStringLiteral("Mask Color:"), fraControls);
    label3->setGeometry(twips(168, 1512, 900, 288));
    cobMaskColor = new QComboBox(fraControls);
    cobMaskColor->setObjectName(QStringLiteral("cobMaskColor"));
    cobMaskColor->setEditable(true);
    cobMaskColor->setGeometry(twips(1092, 1512, 1860, 288));
}

void pagBitmaps::createCommonFrame(QWidget* page, const QFont& frameFont) {
    fraCommon = new QGroupBox(QStringLiteral("Common"), page);
    fraCommon->setObjectName(QStringLiteral("fraCommon"));
    fraCommon->setGeometry(twips(3360, 3108, 2028, 1944));
    fraCommon->setFont(frameFont);
    // The caption wraps onto a second line beside the box, as the frame is
    // narrow; a click on it toggles the box.
    chkDisabled = new QCheckBox(fraCommon);
    chkDisabled->setObjectName(QStringLiteral("chkDisabled"));
    chkDisabled->setGeometry(twips(168, 336, 1692, 432));
    // The box itself has no text, so assistive tools need the name from here.
    chkDisabled->setAccessibleName(QStringLiteral("Select disabled menu items"));
    chkDisabledCaption = new QLabel(QStringLiteral("Select disabled menu items"), fraCommon);
    chkDisabledCaption->setWordWrap(true);
    // The first 20 pixels stay free for the box. The label covers the rest and would keep clicks
    // from the check box, so eventFilter passes them on.
    chkDisabledCaption->setGeometry(chkDisabled->geometry().adjusted(20, 0, 0, 0));
    chkDisabledCaption->installEventFilter(this);
    chkSystemFont = new QCheckBox(QStringLiteral("Use system font"), fraCommon);
    chkSystemFont->setObjectName(QStringLiteral("chkSystemFont"));
    chkSystemFont->setGeometry(twips(168, 840, 1692, 348));
    auto* label5 = new QLabel(QStringLiteral("Bitmap size:"), fraCommon);
    label5->setGeometry(twips(168, 1260, 1500, 264));
    cobSize = new QComboBox(fraCommon);
    cobSize->setObjectName(QStringLiteral("cobSize"));
    cobSize->setEditable(true);
    cobSize->setGeometry(twips(168, 1512, 1356, 288));
    auto* label6 = new QLabel(QStringLiteral("px"), fraCommon);
    label6->setGeometry(twips(1680, 1512, 300, 288));
}

void pagBitmaps::connectControls() {
    connect(cmdAdd, &QToolButton::clicked, this, &pagBitmaps::cmdAdd_Click);
    connect(cmdRemove, &QToolButton::clicked, this, &pagBitmaps::cmdRemove_Click);
    connect(cmdClear, &QPushButton::clicked, this, &pagBitmaps::cmdClear_Click);
    connect(cmdOpen, &QToolButton::clicked, this, &pagBitmaps::cmdOpen_Click);
    connect(lstMenus, &QListWidget::currentRowChanged, this, [this] { lstMenus_Click(); });
    // The clicked signal comes from the user or from click(), not from setChecked, so pvFillLists
    // can set the boxes without marking an edit.
    connect(chkDisabled, &QCheckBox::clicked, this, &pagBitmaps::edited);
    connect(chkSystemFont, &QCheckBox::clicked, this, &pagBitmaps::edited);
    // Combo boxes also signal changes made by code, which is why edited() looks at m_updating.
    for (QComboBox* combo : {cobMaskColor, cobMenus, cobSize}) {
        connect(combo, &QComboBox::currentIndexChanged, this, &pagBitmaps::edited);
        connect(combo, &QComboBox::editTextChanged, this, &pagBitmaps::edited);
    }
    connect(sheetButtons, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        switch (sheetButtons->buttonRole(button)) {
        case QDialogButtonBox::AcceptRole:
            if (m_changed)
                ApplyChanges();
            accept();
            break;
        case QDialogButtonBox::ApplyRole: {
            // The sheet shows the same control again once its changes are in.
            QPointer<ctlMenuSkin> control = m_control;
            // ApplyChanges clears m_control, so the call to SelectionChanged below gets past its
            // same-control check and loads the list afresh. The QPointer turns null should the
            // control be destroyed meanwhile.
            ApplyChanges();
            if (control)
                SelectionChanged(control);
            break;
        }
        default:
            reject();
            break;
        }
    });
}

QString pagBitmaps::OpenFileFilter() {
    return QStringLiteral("Icons And Graphics (*.ico *.bmp *.gif *.jpg);;All files (*)");
}

// The digits follow the OLE_COLOR value, with blue highest, not the red-first order of web
// colours: pure blue reads #FF0000. Leading zeros are not written, so pure red is #FF, which
// MaskValue reads back as the same number.
QString pagBitmaps::MaskText(OLE_COLOR colour) {
    return QLatin1Char('#') +
           QString::number(static_cast<uint32_t>(colour) & 0xFFFFFFFFu, 16).toUpper();
}

OLE_COLOR pagBitmaps::MaskValue(const QString& text) {
    // Hexadecimal digits from the second character up to the first that is
    // none.
    uint32_t value = 0;
    // The first character is skipped whatever it is. "#C0C0C0 - Grey" stops at the space and gives
    // 0xC0C0C0; an empty text gives 0. Beyond eight digits the highest ones drop out of the 32-bit
    // value.
    for (int i = 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<OLE_COLOR>(value);
}

// m_modified concerns the entry being shown and can be cleared here; m_changed concerns the whole
// page and only ever gets set here. SelectionChanged and ApplyChanges reset it themselves.
void pagBitmaps::SetModified(bool v) {
    m_changed = m_changed || v;
    m_modified = v;
    sheetButtons->button(QDialogButtonBox::Apply)->setEnabled(m_changed);
}

void pagBitmaps::edited() {
    if (!m_updating)
        SetModified(true);
}

void pagBitmaps::SelectionChanged(ctlMenuSkin* control) {
    // Selecting the same control again must not throw away edits that are still pending.
    if (control && control == m_control) {
        sheetButtons->button(QDialogButtonBox::Apply)->setEnabled(m_changed);
        return;
    }
    m_changed = false;
    // With no current entry, the save inside lstMenus_Click cannot write the previous control's
    // entry into the new list.
    m_current = 0;
    m_control = control;
    m_list = control ? control->GetBitmapList() : menuskin::IconList();
    // Must run before lstMenus_Click, whose save writes the check boxes and the size to m_control.
    // Otherwise the new control would receive the settings still shown for the old one.
    pvFillLists();
    lstMenus_Click();
    SetModified(false);
}

void pagBitmaps::pvFillLists() {
    // Clearing and refilling the list changes its current row, and the flag makes lstMenus_Click
    // return at once instead of saving half-filled boxes.
    m_updating = true;
    const int selected = lstMenus->currentRow();
    // The row at the top of the view is remembered to restore the scroll position; it is -1 for an
    // empty list.
    const int top = lstMenus->indexAt(QPoint(1, 1)).row();
    lstMenus->hide();
    lstMenus->clear();
    const QList<QAction*> menus = m_control ? m_control->GetMenuControls() : QList<QAction*>();
    for (QAction* menu : menus) {
        const QString key = ctlMenuSkin::pvGetMenuKey(menu);
        const int position = m_list.IndexOf(QLatin1Char('#') + key);
        QString caption = ctlMenuSkin::MenuCaption(menu);
        // A tab inside the caption, as before a shortcut, would shift the key out of the third
        // part, so it is shown as a visible \t.
        caption.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        auto* row = new QListWidgetItem((position ? QStringLiteral("*") : QString()) +
                                            QLatin1Char('\t') + caption + QLatin1Char('\t') + key,
                                        lstMenus);
        // The position in m_list goes with the row, 0 for a menu item without an icon. It is
        // outdated as soon as m_list gains or loses an entry, so such changes are followed by a
        // refill.
        row->setData(Qt::UserRole, position);
    }
    lstMenus->show();
    // A selection past the end moves to the last row: row 7 of a list now 5 long becomes row 4. No
    // selection stays none.
    if (lstMenus->count() > 0)
        lstMenus->setCurrentRow(selected < lstMenus->count() ? selected : lstMenus->count() - 1);
    if (top >= 0 && top < lstMenus->count())
        lstMenus->scrollToItem(lstMenus->item(top), QAbstractItemView::PositionAtTop);

    cobMenus->clear();
    for (QAction* menu : menus) {
        const QString caption = ctlMenuSkin::MenuCaption(menu);
        if (!caption.startsWith(QLatin1Char('-')))
            cobMenus->addItem(ctlMenuSkin::pvGetMenuKey(menu) + QStringLiteral(" (") + caption +
                              QLatin1Char(')'));
    }
    chkDisabled->setChecked(m_control && m_control->SelectDisabled());
    chkSystemFont->setChecked(m_control && m_control->UseSystemFont());
    cobSize->setEditText(QString::number(m_control ? m_control->BitmapSize() : 16));
    // The flag is cleared outright, not restored, so a caller needing it set must set it after
    // this call.
    m_updating = false;
    labNum->setText(QString::number(m_list.Count()) + QStringLiteral(" icon(s)"));
}

void pagBitmaps::pvSaveCurrent() {
    const bool wasModified = m_modified;
    if (m_modified && m_current > 0 && m_current <= m_list.Count()) {
        // A copy is taken because the entry is removed and added again at the same position, which
        // lets its key change.
        IconEntry entry = m_list.Item(m_current);
        m_list.Remove(entry.key);
        entry.picture = m_picture;
        entry.mask = MaskValue(cobMaskColor->currentText());
        // The box holds "key (caption)", so the text up to the first space is the key: "mnuOpen
        // (Open)" gives #mnuOpen.
        entry.key = QLatin1Char('#') + cobMenus->currentText().section(QLatin1Char(' '), 0, 0);
        // A key another entry holds keeps that entry; this one is dropped.
        m_list.Add(std::move(entry), m_current);
    }
    if (m_control) {
        m_control->SetSelectDisabled(chkDisabled->isChecked());
        m_control->SetUseSystemFont(chkSystemFont->isChecked());
        bool number = false;
        const double size = cobSize->currentText().trimmed().toDouble(&number);
        // Brought within the control's sizes before rounding: a huge typed
        // number has no whole-number value.
        if (number && std::isfinite(size))
            m_control->SetBitmapSize(static_cast<int32_t>(std::lround(std::clamp(
                size, double(ctlMenuSkin::kMinBitmapSize), double(ctlMenuSkin::kMaxBitmapSize)))));
        // The box shows the size in effect, also after a text that is no size.
        const bool updating = m_updating;
        m_updating = true;
        cobSize->setEditText(QString::number(m_control->BitmapSize()));
        m_updating = updating;
    }
    // A changed key moves the icon mark to another row, so the list is built again. This deletes
    // the old rows, and callers must not hold a row pointer across the save.
    if (wasModified) {
        pvFillLists();
        SetModified(false);
    }
}

void pagBitmaps::lstMenus_Click() {
    if (m_updating)
        return;
    pvSaveCurrent();
    // Read only after pvSaveCurrent, which may have replaced the rows.
    QListWidgetItem* row = lstMenus->currentItem();
    m_current = row ? row->data(Qt::UserRole).toInt() : 0;
    if (m_current == 0 || m_current > m_list.Count()) {
        m_current = 0;
        fraControls->hide();
        return;
    }
    // Set after the save, since a refill there would clear it; from here on the boxes are filled
    // by code.
    m_updating = true;
    fraControls->show();
    const IconEntry& entry = m_list.Item(m_current);
    cobMenus->setEditText(entry.key.mid(1));
    setPicture(StdPicture());
    setPicture(entry.picture);
    // The label takes the size of its pixmap in setPicture, so centring has to follow it.
    pvCenterImage();
    cobMaskColor->setEditText(MaskText(entry.mask));
    m_updating = false;
}

void pagBitmaps::setPicture(const StdPicture& picture) {
    // Kept apart from the label because pvSaveCurrent stores this picture, not the pixmap, in the
    // entry.
    m_picture = picture;
    const QPixmap pixmap = pixmapOf(picture);
    imgBmp->setPixmap(pixmap);
    if (!pixmap.isNull())
        imgBmp->resize(pixmap.size());
}

void pagBitmaps::cmdAdd_Click() {
    QListWidgetItem* row = lstMenus->currentItem();
    // The first part of the row's text is the icon mark; a row that has one already owns an entry.
    if (!row || !row->text().section(QLatin1Char('\t'), 0, 0).isEmpty())
        return;
    // Saving the shown entry fills the list again: the row goes.
    const QString key = QLatin1Char('#') + row->text().section(QLatin1Char('\t'), 2);
    pvSaveCurrent();
    m_list.Add(IconEntry{StdPicture(), ctlMenuSkin::kDefaultMask, key});
    pvFillLists();
    lstMenus_Click();
    // Marked last, as the save within lstMenus_Click clears m_modified.
    SetModified(true);
}

void pagBitmaps::cmdRemove_Click() {
    QListWidgetItem* row = lstMenus->currentItem();
    if (!row)
        return;
    if (!row->text().section(QLatin1Char('\t'), 0, 0).isEmpty())
        m_list.Remove(QLatin1Char('#') + row->text().section(QLatin1Char('\t'), 2));
    row = nullptr;
    // Cleared before lstMenus_Click saves. After removing entry 2 of 3, the former third is at
    // position 2, and a save with the old position would overwrite it with the removed entry's
    // boxes.
    m_current = 0;
    pvFillLists();
    m_current = 0;
    lstMenus_Click();
    SetModified(true);
}

void pagBitmaps::cmdClear_Click() {
    m_list.Clear();
    // No entry is left that the next save could write to.
    m_current = 0;
    pvFillLists();
    lstMenus_Click();
    SetModified(true);
}

void pagBitmaps::cmdOpen_Click() {
    const QString path =
        m_openFile ? m_openFile()
                   : QFileDialog::getOpenFileName(this, QString(), QString(), OpenFileFilter());
    // A cancelled dialog changes nothing.
    if (path.isEmpty())
        return;
    const StdPicture picture = loadPicture(path);
    setPicture(StdPicture());
    if (picture.isNothing())
        return;
    setPicture(picture);
    cMemoryDC dc;
    dc.PaintPicture(picture);
    const int height = dc.Height();
    // The pixel in the first column of the last row supplies the mask colour; for a height of 16
    // that is (0, 15).
    cobMaskColor->setEditText(MaskText(dc.GetPixel(0, height - 1)));
    pvCenterImage();
    if (!m_updating)
        SetModified(true);
}

void pagBitmaps::pvCenterImage() {
    const QSize box = imgBmp->parentWidget()->size();
    // An image larger than the box gets a negative position and overlaps both sides about equally:
    // a difference of -7 gives -3.
    imgBmp->move(half(box.width() - imgBmp->width()), half(box.height() - imgBmp->height()));
}

void pagBitmaps::imgBmp_MouseDown(QPointF at) {
    m_dragging = true;
    m_grab = at;
}

void pagBitmaps::imgBmp_MouseMove(QPointF at) {
    if (!m_dragging)
        return;
    // The position is relative to the label, which itself moves. After each move the cursor is
    // back over the grabbed point, so m_grab stays unchanged for the whole drag.
    const QPointF by = at - m_grab;
    imgBmp->move(imgBmp->pos() + by.toPoint());
}

void pagBitmaps::imgBmp_MouseUp(QPointF at) {
    // The last stretch is applied while m_dragging is still set, which is why the flag is cleared
    // at the end.
    imgBmp_MouseMove(at);
    const QSize box = imgBmp->parentWidget()->size();
    // A smaller image returns to the centre, a larger one may not leave a gap at either edge. With
    // a box of 80 and an image of 100, -30 becomes -20, 5 becomes 0 and -10 stays.
    auto snap = [](int scale, int size, int pos) {
        if (size < scale)
            return half(scale - size);
        if (scale - size > pos)
            pos = scale - size;
        if (pos > 0)
            pos = 0;
        return pos;
    };
    imgBmp->move(snap(box.width(), imgBmp->width(), imgBmp->x()),
                 snap(box.height(), imgBmp->height(), imgBmp->y()));
    m_dragging = false;
}

bool pagBitmaps::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chkDisabledCaption && event->type() == QEvent::MouseButtonRelease) {
        // click() toggles the box and emits clicked, so the change is noted as if the box itself
        // had been hit.
        chkDisabled->click();
        return true;
    }
    if (watched == imgBmp) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            imgBmp_MouseDown(static_cast<QMouseEvent*>(event)->position());
            return true;
        case QEvent::MouseMove:
            imgBmp_MouseMove(static_cast<QMouseEvent*>(event)->position());
            return true;
        case QEvent::MouseButtonRelease:
            imgBmp_MouseUp(static_cast<QMouseEvent*>(event)->position());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void pagBitmaps::ApplyChanges() {
    // The boxes go into m_list first, so that the list handed to the control includes the entry
    // still being edited.
    pvSaveCurrent();
    if (m_control) {
        m_control->SetBitmapList(m_list);
        m_control->SaveFormBag();
    }
    // Letting go of the control makes a later SelectionChanged with the same one reload it.
    m_control = nullptr;
    // Must precede SetModified, which never clears m_changed and sets the Apply button from it.
    m_changed = false;
    SetModified(false);
}
