// The link list pane: columns, multipage documents, sorting, renaming, keys,
// dragging links to a folder and the context menus.

#include "F_MAIN.h"

#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/LINK.h"
#include "app/docmodel/SortListViewByDateColumn.h"
#include "app/docmodel/T_LINK.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QCursor>

#include <cmath>

namespace {

// The columns in their order: title entry, width in twips, alignment.
struct LinkColumnDef {
    int titleEntry;
    int widthTwips;
    int alignment;
};

const LinkColumnDef kLinkColumns[] = {
    {78, 3000, ColumnHeader::lvwColumnLeft},    {142, 500, ColumnHeader::lvwColumnLeft},
    {80, 1700, ColumnHeader::lvwColumnLeft},    {81, 1200, ColumnHeader::lvwColumnCenter},
    {127, 1200, ColumnHeader::lvwColumnCenter}, {154, 1200, ColumnHeader::lvwColumnLeft},
};
constexpr int kNumberColumn = 2;
constexpr int kDateColumn = 4;
const QString kDateTag = QStringLiteral("DATE");

// How far the pointer must travel with the button held before a drag starts.
constexpr float kDragStartTwips = 100;

} // namespace

void F_MAIN::LV_LINKS_Define() {
    LV_LINKS->setView(ListViewCtl::lvwReport);
    LV_LINKS->setLabelEdit(ListViewCtl::lvwAutomatic);
    LV_LINKS->setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    LV_LINKS->setMultiSelect(true);
    LV_LINKS->setOLEDropMode(ListViewCtl::ccOLEDropManual);
    // The font's character set (Hebrew, Cyrillic) needs nothing here: text is Unicode.
    ::ColumnHeaders& columns = LV_LINKS->ColumnHeaders();
    for (const LinkColumnDef& def : kLinkColumns)
        columns.Add(Variant(), QString(), LangText(def.titleEntry), def.widthTwips, def.alignment);
    columns.Item(Variant(int32_t(kNumberColumn)))->setPosition(1);
    columns.Item(Variant(int32_t(kDateColumn)))->setTag(Variant(kDateTag));
    // Titles and dates show whole at any font and in any language.
    for (int i = 1; i <= columns.Count(); ++i)
        columns.Item(Variant(int32_t(i)))
            ->WidenToFit(i == kDateColumn ? QStringLiteral("00-00-0000") : QString());
    // The selection stays in sight while the toolbar or the tree has the
    // focus: their commands act on it.
    LV_LINKS->lvObj().setHideSelection(false);
    LV_LINKS->setSortKey(1);
    LV_LINKS->setSortOrder(ListViewCtl::lvwAscending);
    LV_LINKS->setSorted(true);
    PathSubItemIndex = 2;
}

void F_MAIN::LV_LINKS_Clear() {
    LV_LINKS->ListItems().Clear();
}

int F_MAIN::SelectedLinkCount() {
    return LV_LINKS->lvObj().SelectedCount();
}

void F_MAIN::PasteLinksFromClipboard() {
    MsgBox(DescribeClipboardContent().toString(), vbOKOnly);
}

void F_MAIN::List_GoToLinkByName(const Variant& Name) {
    if (!HasValue(Name))
        return;
    const QString name = Name.toString();
    // The link may be among the rows still to come.
    SlicedListFill::Complete(LV_LINKS->lvObj());
    ::ListItems& rows = LV_LINKS->ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(int32_t(i)));
        if (row->Text() != name)
            continue;
        row->EnsureVisible();
        row->setSelected(true);
    }
}

void F_MAIN::ShowSearchWindow() {
    if (Form_LoginAndBecomeVisible(0) != -1)
        return;
    if (gUiDirection == 1 || gUiDirection == 2)
        m_services.searchWindow->Show(gUiDirection);
}

// ---- Multipage documents and sorting -------------------------------------------------

void F_MAIN::LV_LINKS_Click(ListItem* row, bool onStateIcon, int32_t state) {
    if (!row || !onStateIcon)
        return;
    if (state == 1) {
        ListViewCtl& inner = LV_LINKS->lvObj();
        inner.setVisible(false);
        O_LinkList().LoadLinkPages(row);
        inner.setVisible(true);
    } else if (state == 2) {
        LV_LINKS->RemoveChildItems(row->Index(), 0);
    }
}

void F_MAIN::CollapseLinkPages() {
    long count = LV_LINKS->ListItems().Count();
    long i = 1;
    while (i <= count) {
        if (LV_LINKS->GetIndent(i) == 1) {
            LV_LINKS->ListItems().Remove(Variant(int32_t(i)));
            --count;
            continue;
        }
        if (LV_LINKS->GetItemState(i) == 2)
            LV_LINKS->SetItemState(i, 1);
        ++i;
    }
}

void F_MAIN::LV_LINKS_ColumnClick(ColumnHeader* column) {
    CollapseLinkPages();
    if (column->Tag().toString() == kDateTag) {
        // Dates sort by their day, not their text: the rows still to come
        // are read first, then all are sorted once.
        SlicedListFill::Complete(LV_LINKS->lvObj());
        // A sort given up leaves the next click asking the same.
        const QString next = column->Key();
        if (next.isEmpty() || next == QLatin1String("DESC")) {
            if (SortListViewByDateColumn(*LV_LINKS, static_cast<int16_t>(column->Index()),
                                         Variant(int16_t(1)))
                    .isEmpty())
                column->setKey(QStringLiteral("ASC"));
        } else if (next == QLatin1String("ASC")) {
            if (SortListViewByDateColumn(*LV_LINKS, static_cast<int16_t>(column->Index()),
                                         Variant(int16_t(0)))
                    .isEmpty())
                column->setKey(QStringLiteral("DESC"));
        }
        return;
    }
    LV_LINKS->sortBy(static_cast<int16_t>(column->Index() - 1),
                     LV_LINKS->SortOrder() == ListViewCtl::lvwDescending
                         ? ListViewCtl::lvwAscending
                         : ListViewCtl::lvwDescending);
}

// ---- Renaming and keys ---------------------------------------------------------------

void F_MAIN::LV_LINKS_AfterLabelEdit(int16_t* cancel, QString* newString) {
    const ListItem* row = LV_LINKS->SelectedItem();
    LINK link;
    link.LINK_ID = ListItemKeyToId(row ? row->Key() : QString());
    link.Name = Variant(*newString);
    if (ToDbValue(link.LINK_ID, true).toDouble() < 1) {
        *cancel = 1;
        return;
    }
    bool stored = false;
    try {
        stored = UpdateLinkName(link);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
    if (!stored)
        *cancel = 1;
}

// A key the list pane handles goes no further: the list's own reaction
// (its text copy, its row moves) would undo or confuse the command.
void F_MAIN::LV_LINKS_KeyDown(int16_t* keyCode, int16_t shift) {
    if (*keyCode == 46) {
        O_LinkList().DeleteSelectedUseSql();
        *keyCode = 0;
    } else if (*keyCode == 13 && shift == 0 && SelectedLinkCount() > 0) {
        RunMenuCommand(QStringLiteral("Mbt_LinkRun"));
        *keyCode = 0;
    }
}

void F_MAIN::LV_LINKS_KeyPress(int16_t* keyAscii) {
    if (*keyAscii == 3) {
        if (SelectedLinkCount() > 0)
            RunMenuCommand(QStringLiteral("Mbt_LinkCopy"));
        *keyAscii = 0;
    } else if (*keyAscii == 22) {
        if (O_Clipboard().CountWinClipboard(winId()) > 0)
            RunMenuCommand(QStringLiteral("Mbt_LinkPaste"));
        else
            PasteLinksFromClipboard();
        *keyAscii = 0;
    }
}

void F_MAIN::LV_LINKS_Copy() {
    C_Clipboard& clipboard = O_Clipboard();
    clipboard.ClearShadeItems();
    clipboard.ClearClipboardItems();
    clipboard.CopyFiles(winId(), *LV_LINKS, 2, 5);
    const Variant folder = O_FoldTree().SelectedFoldID();
    CopySourceFolderId = HasValue(folder) ? folder.toInt() : 0;
}

// ---- Mouse ---------------------------------------------------------------------------

void F_MAIN::LV_LINKS_MouseDown(int16_t, int16_t, float x, float y) {
    O_LinkList().MsDnX = x;
    O_LinkList().MsDnY = y;
}

void F_MAIN::LV_LINKS_MouseMove(int16_t button, int16_t, float x, float y) {
    const cLinkList& links = O_LinkList();
    if (button != 1 || m_dragging)
        return;
    if (std::fabs(x - links.MsDnX) <= kDragStartTwips &&
        std::fabs(y - links.MsDnY) <= kDragStartTwips)
        return;
    if (!LV_LINKS->HitTest(links.MsDnX, links.MsDnY))
        return;
    const int selected = SelectedLinkCount();
    if (selected == 0)
        return;
    const QString pictureKey =
        selected == 1 ? QStringLiteral("SELECT") : QStringLiteral("MULTIDRAG");
    const QPixmap picture = F_ACTIVEX::instance().ImgLst_32x32.Picture(pictureKey).pixmap(32, 32);
    m_dragging = true;
    m_services.startLinkDrag(LV_LINKS, picture);
    m_dragging = false;
}

void F_MAIN::LV_LINKS_MouseUp(int16_t button, int16_t shift, float x, float y) {
    // A plain left click picks its row alone; with Shift or Ctrl, or with
    // the right button (whose menu acts on the selection), the row joins
    // the selection; no row clears it.
    ListItem* row = LV_LINKS->HitTest(x, y);
    if (row && button == 1 && shift == 0)
        LV_LINKS->lvObj().clearSelection();
    LV_LINKS->setSelectedItem(row);
    if (button != 2)
        return;
    QString menu;
    if (!row)
        menu = QStringLiteral("PopMenu_LinkSpace");
    else if (const int count = SelectedLinkCount(); count == 1)
        menu = QStringLiteral("PopMenu_SinglLink");
    else if (count > 1)
        menu = QStringLiteral("PopMenu_MultiLinks");
    if (!menu.isEmpty())
        m_services.popMenus->PopupMenu(menu, QCursor::pos());
}
