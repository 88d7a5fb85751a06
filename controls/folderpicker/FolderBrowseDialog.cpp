/*
 * Builds and runs the folder dialog: a tree of shell items with a prompt and, depending on the
 * flags in BrowseInfo, a status text, an edit box and a new-folder button. Each tree item carries
 * its ItemIdList as text, and its children are listed only when first needed, so code that looks
 * for a child calls fill() first. A new current item runs selectionChanged(), which updates the
 * edit box, sets OK by the flags and then tells the callback. initialize() has to run before
 * exec(), because it lets the callback pick the start item. The tree's itemChanged is taken as a
 * possible rename, so text set by code is set with the tree's signals blocked.
 */
#include "FolderBrowseDialog.h"

#include "controls/shellpath/ShellNamespace.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/core/FileNames.h"

#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using shellpath::ItemIdList;

namespace {

// The item's ItemIdList in its text form; pidlOf() reads it back.
constexpr int kPidlRole = Qt::UserRole;
// True once the item's children are listed, and from the start for an item that does not open;
// fill() skips both.
constexpr int kFilledRole = Qt::UserRole + 1;
// A path deeper than this is not followed when selecting.
constexpr int kMaxDepth = 4096;

// A null item, or text that does not parse, gives the null list, so callers can pass currentItem()
// or itemAt() unchecked.
ItemIdList pidlOf(const QTreeWidgetItem* item) {
    if (!item)
        return ItemIdList();
    return ItemIdList::fromText(item->data(0, kPidlRole).toString()).value_or(ItemIdList());
}

// The path a typed name stands for: absolute, from the home ("~"), or
// inside the selected folder.
QString typedPath(const QString& text, const QString& base) {
    // With "/srv" as base, "/etc" stays "/etc", "~/a" becomes "a" in the home folder, and
    // "logs/../x" becomes "/srv/x". A name such as "~bob" is no home path and is looked for inside
    // the base.
    if (text.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(text);
    if (text == QLatin1String("~") || text.startsWith(QStringLiteral("~/")))
        return QDir::cleanPath(QDir::homePath() + text.mid(1));
    // A selection without a path cannot hold a relative name; accept() takes the empty result as
    // "names nothing".
    if (base.isEmpty())
        return QString();
    return QDir::cleanPath(base + QLatin1Char('/') + text);
}

// Copies a file, or a folder with everything in it; false at the first part
// that cannot be copied.
bool copyEntry(const QString& source, const QString& target) {
    // Neither QFile::copy nor mkdir replaces an existing target, so a name already taken ends the
    // copy. What was copied before a failure stays there.
    const QFileInfo info(source);
    // isDir() follows links, so a link to a folder is sorted out here; descending into it could
    // copy a foreign tree or loop through a link to a parent.
    if (!info.isDir() || info.isSymLink())
        return QFile::copy(source, target);
    if (!QDir().mkdir(target))
        return false;
    // Lists one level only, as the recursion goes deeper. Hidden and system entries have to be
    // included: moveEntry() deletes the source after the copy, and an entry left out here would be
    // lost.
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (!copyEntry(it.filePath(), target + QLatin1Char('/') + it.fileName()))
            return false;
    }
    return true;
}

// Moves by renaming where it can, else by copying and then removing the
// source once the copy is whole.
bool moveEntry(const QString& source, const QString& target) {
    // A rename typically fails between file systems, which is when the copy below takes over. If
    // that copy fails the source is left untouched.
    if (QDir().rename(source, target))
        return true;
    if (!copyEntry(source, target))
        return false;
    // A link is removed as a link, so the folder it points to keeps its contents. The result is
    // also false when the copy is whole but the source could not be removed.
    const QFileInfo info(source);
    return info.isDir() && !info.isSymLink() ? QDir(source).removeRecursively()
                                             : QFile::remove(source);
}

} // namespace

FolderBrowseDialog::FolderBrowseDialog(const BrowseInfo& info)
    : QDialog(info.hwndOwner), m_info(info) {
    setWindowTitle(tr("Browse for Folder"));
    setModal(true);
    const bool newStyle = (info.ulFlags & BIF_NEWDIALOGSTYLE) != 0;

    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(info.lpszTitle, this);
    m_prompt->setWordWrap(true);
    m_prompt->setVisible(!info.lpszTitle.isEmpty());
    layout->addWidget(m_prompt);
    // Without this flag m_status stays unset and SetStatusText() does nothing.
    if (info.ulFlags & BIF_STATUSTEXT) {
        m_status = new QLabel(this);
        m_status->setObjectName(QString::fromLatin1(shellpath::kStatusTextName));
        m_status->setWordWrap(true);
        layout->addWidget(m_status);
    }
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setUniformRowHeights(true);
    // Editing starts only on items that addItem() or makeNewFolder() marked editable; a finished
    // edit arrives in renamed().
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = m_tree->itemAt(pos)) {
            // The caller owns the menu. Its actions hold the bare item pointer, so it is destroyed
            // as soon as it closes and not kept for another use.
            const std::unique_ptr<QMenu> menu(contextMenuFor(item));
            menu->exec(m_tree->viewport()->mapToGlobal(pos));
        }
    });
    // Drag and drop events of a scrolling view go to its viewport, so both the drop setting and
    // the filter belong there and not on the tree.
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    if (info.ulFlags & BIF_EDITBOX) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(tr("Folder:"), this);
        // The connection below uses textEdited, which only typing emits. The setText() in
        // selectionChanged() therefore does not enable OK against the flags. m_ok is created
        // further down, but exists before anyone can type.
        m_edit = new QLineEdit(this);
        label->setBuddy(m_edit);
        // A typed path is checked when OK is pressed, whatever the tree shows.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { m_ok->setEnabled(true); });
        row->addWidget(label);
        row->addWidget(m_edit, 1);
        layout->addLayout(row);
    }
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    if (newStyle) {
        m_newFolder = new QPushButton(tr("Make New Folder"), this);
        // Keeps OK the default button when this one gets the focus; Cancel is set the same way.
        m_newFolder->setAutoDefault(false);
        connect(m_newFolder, &QPushButton::clicked, this, &FolderBrowseDialog::makeNewFolder);
        buttons->addWidget(m_newFolder);
    }
    buttons->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &FolderBrowseDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &FolderBrowseDialog::reject);

    if (newStyle) {
        resize(420, 460);
    } else {
        setFixedSize(340, 420);
    }
    // The status text is shortened to its width before the dialog shows.
    layout->activate();

    // These connections have to precede the top item: expanding it at the end of the constructor
    // emits itemExpanded, and that is what lists its children.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderBrowseDialog::fill);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { selectionChanged(current); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &FolderBrowseDialog::renamed);

    const ItemIdList root =
        info.pidlRoot.isNull() ? ItemIdList(shellpath::ShellRoot::Desktop) : info.pidlRoot;
    QTreeWidgetItem* top = addItem(nullptr, root);
    top->setExpanded(true);
}

// Adds one item without listing what is below it. Signals are blocked because setting text and
// data would otherwise reach renamed() while the item is half built.
QTreeWidgetItem* FolderBrowseDialog::addItem(QTreeWidgetItem* parent, const ItemIdList& pidl) {
    const QSignalBlocker quiet(m_tree);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, shellpath::DisplayNameOf(pidl));
    item->setIcon(0, shellpath::IconOf(pidl));
    const QString path = shellpath::ShellPathFromPidl(pidl);
    item->setToolTip(0, path.isEmpty() ? item->text(0) : path);
    item->setData(0, kPidlRole, pidl.toText());
    const uint32_t attributes = uint32_t(shellpath::AttributesOf(pidl));
    bool expandable = (attributes & shellpath::SFGAO_HASSUBFOLDER) != 0;
    // SFGAO_HASSUBFOLDER does not speak for files, so when files are shown a folder holding
    // nothing but files is found by listing it.
    if (m_info.ulFlags & BIF_BROWSEINCLUDEFILES)
        expandable = expandable || ((attributes & shellpath::SFGAO_FOLDER) &&
                                    !shellpath::ChildrenOf(pidl, {true, false}).isEmpty());
    // Below the domain: the computers under the network do not open.
    if ((m_info.ulFlags & BIF_DONTGOBELOWDOMAIN) && pidl.root() == shellpath::ShellRoot::Network &&
        !pidl.isVirtual())
        expandable = false;
    // An item that does not open counts as filled from the start, so fill() never lists it.
    item->setData(0, kFilledRole, !expandable);
    // A virtual item has no path that renamed() could rename.
    if (!pidl.isVirtual() && (attributes & shellpath::SFGAO_CANRENAME))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // ShowIndicator draws the expand mark although no child exists yet. The other policy draws
    // none until a child is added, for example by makeNewFolder().
    item->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

// Lists the children once; later calls return at once, so callers need not check. The mark is set
// even when the folder turns out empty. To list again, refill() clears it first.
void FolderBrowseDialog::fill(QTreeWidgetItem* item) {
    if (!item || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const shellpath::ChildOptions options{(m_info.ulFlags & BIF_BROWSEINCLUDEFILES) != 0, false};
    for (const ItemIdList& child : shellpath::ChildrenOf(pidlOf(item), options))
        addItem(item, child);
}

void FolderBrowseDialog::initialize() {
    // The callback comes first so that it can choose the start item with SetSelection(). The top
    // item is taken only if it chose none.
    notify(BFFM_INITIALIZED, std::monostate{});
    if (!m_tree->currentItem())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

ItemIdList FolderBrowseDialog::selectedItem() const {
    return pidlOf(m_tree->currentItem());
}

QString FolderBrowseDialog::errorText() const {
    return m_error->text();
}

void FolderBrowseDialog::SetStatusText(const QString& text) {
    if (m_status)
        m_status->setText(text);
}

void FolderBrowseDialog::EnableOK(bool enable) {
    m_ok->setEnabled(enable);
}

// Walks from the top item towards the target, listing and opening folders on the way. A target
// outside the tree, or one that cannot be reached, leaves the current item as it was, though
// folders already opened stay open.
void FolderBrowseDialog::SetSelection(const ItemIdList& target) {
    QTreeWidgetItem* item = m_tree->topLevelItem(0);
    if (target.isNull() || !shellpath::Contains(pidlOf(item), target))
        return;
    for (int depth = 0; item && depth < kMaxDepth; ++depth) {
        const ItemIdList here = pidlOf(item);
        // The same path counts as a match even if the two lists have different roots; virtual
        // items have to be equal as a whole.
        if (here == target || (!target.isVirtual() && here.path() == target.path())) {
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
            return;
        }
        // Children must exist before they can be searched; a folder never opened has none yet.
        fill(item);
        QTreeWidgetItem* next = nullptr;
        // The child with the longest path wins, as the closest one. For "/home/u/docs", children
        // at "/" and "/home/u" both contain it, and length 7 beats 1. Starting at -1 lets a child
        // with an empty path win when there is no better one.
        qsizetype nextLength = -1;
        for (int i = 0; i < item->childCount(); ++i) {
            const ItemIdList child = pidlOf(item->child(i));
            if (!shellpath::Contains(child, target))
                continue;
            const qsizetype length = child.path().size();
            if (length > nextLength) {
                next = item->child(i);
                nextLength = length;
            }
        }
        // A hidden folder on the way is not in the list: it joins it.
        if (!next && !here.path().isEmpty() && shellpath::Contains(here, target)) {
            // From "/home/u" to "/home/u/.config/app" the rest is "/.config/app", the name
            // ".config" and the new item "/home/u/.config"; the next round goes on from there.
            // From "/" the rest has no leading slash, and cleanPath removes the doubled one.
            const QString rest = target.path().mid(here.path().size());
            const QString name = rest.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
            const QString path = QDir::cleanPath(here.path() + QLatin1Char('/') + name);
            if (!name.isEmpty() && QFileInfo::exists(path))
                next = addItem(item, ItemIdList(here.root(), path));
        }
        if (!next)
            return;
        // Opens the parent so that the item selected at the end is visible.
        item->setExpanded(true);
        item = next;
    }
}

void FolderBrowseDialog::selectionChanged(QTreeWidgetItem* current) {
    if (!current)
        return;
    const ItemIdList pidl = pidlOf(current);
    // The box then holds exactly the display name, which is how accept() tells an untouched box
    // from a typed path.
    if (m_edit)
        m_edit->setText(shellpath::DisplayNameOf(pidl));
    // The flags decide first and the callback is told last, so its EnableOK() overrides the result
    // of the flags.
    applyOwnOkRule(pidl);
    notify(BFFM_SELCHANGED, pidl);
}

// The conditions add up: each flag set can only turn OK off, and with none of them set it is on.
void FolderBrowseDialog::applyOwnOkRule(const ItemIdList& pidl) {
    const uint32_t flags = m_info.ulFlags;
    const uint32_t attributes = uint32_t(shellpath::AttributesOf(pidl));
    bool enable = true;
    if (flags & BIF_RETURNONLYFSDIRS)
        enable = enable && (attributes & shellpath::SFGAO_FILESYSTEM);
    if (flags & BIF_RETURNFSANCESTORS)
        enable = enable && (attributes & shellpath::SFGAO_FILESYSANCESTOR);
    // Only a direct child of the network counts as a computer; something deeper, such as a folder
    // on it, has another parent and turns OK off.
    if (flags & BIF_BROWSEFORCOMPUTER)
        enable = enable && pidl.root() == shellpath::ShellRoot::Network && !pidl.isVirtual() &&
                 shellpath::ParentOf(pidl) == ItemIdList(shellpath::ShellRoot::Network);
    // No printer is an item of this tree.
    if (flags & BIF_BROWSEFORPRINTER)
        enable = false;
    m_ok->setEnabled(enable);
}

// Without a callback the answer is 0, which accept() reads as "close" after a failed validation.
int FolderBrowseDialog::notify(int message, const BrowseValue& value) {
    return m_info.lpfn ? m_info.lpfn(*this, message, value) : 0;
}

// An empty text hides the label. ErrorShown is emitted only when the text changes, so the same
// error twice in a row is reported once, and clearing an error is reported with an empty text.
void FolderBrowseDialog::showError(const QString& text) {
    const bool changed = text != m_error->text();
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    if (changed)
        emit ErrorShown(text);
}

void FolderBrowseDialog::makeNewFolder() {
    QTreeWidgetItem* parent = m_tree->currentItem();
    const QString folder = shellpath::ShellPathFromPidl(pidlOf(parent));
    // This also covers a missing current item, since pidlOf() accepts null and then gives no path.
    if (!parent || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showError(tr("Choose a folder to make the new folder in."));
        return;
    }
    const QDir dir(folder);
    QString name = tr("New Folder");
    // Takes the first free name: "New Folder", then "New Folder (2)", "New Folder (3)" and so on.
    for (int n = 2; dir.exists(name); ++n)
        name = tr("New Folder (%1)").arg(n);
    if (!dir.mkdir(name)) {
        showError(tr("Cannot make a folder in \"%1\".").arg(folder));
        return;
    }
    showError(QString());
    // The folder is already on disk, so a parent not listed before gets it from this call. A
    // parent already filled, or one that had no subfolders, does not, hence the search and the
    // addItem() after it. Adding without filling first would list the folder twice later.
    fill(parent);
    const ItemIdList made(pidlOf(parent).root(), QDir::cleanPath(dir.filePath(name)));
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < parent->childCount() && !item; ++i) {
        if (pidlOf(parent->child(i)) == made)
            item = parent->child(i);
    }
    if (!item)
        item = addItem(parent, made);
    parent->setExpanded(true);
    // Allows naming the new folder at once, whatever its attributes say; the name typed then goes
    // through renamed().
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_tree->setCurrentItem(item);
    m_tree->editItem(item);
}

void FolderBrowseDialog::renamed(QTreeWidgetItem* item) {
    // The stored list still holds the old path while the item's text is already the new name.
    const ItemIdList pidl = pidlOf(item);
    if (pidl.isVirtual() || pidl.isNull())
        return;
    const QString oldName = shellpath::DisplayNameOf(pidl);
    const QString newName = item->text(0).trimmed();
    // itemChanged also comes for changes that are no rename, such as fill() setting its mark or
    // makeNewFolder() setting flags; they end here.
    if (newName == oldName)
        return;
    const QFileInfo old(pidl.path());
    // "/srv/a" with the new name "b" gives "/srv/b".
    const QString newPath = QDir::cleanPath(old.absolutePath() + QLatin1Char('/') + newName);
    // A format character (a direction override, a zero-width mark) would
    // make the name read as another: "report\u202Efdp.exe".
    if (const char32_t format = filenames::FirstFormatCharacter(newName)) {
        showError(tr("Cannot rename \"%1\": the new name holds a character (%2) that changes "
                     "how it reads.")
                      .arg(oldName, filenames::CodePointName(format)));
        // Putting the old name back is a change too, and would call renamed() again.
        const QSignalBlocker quiet(m_tree);
        item->setText(0, oldName);
        return;
    }
    // A slash would move the item to another folder, and "." and ".." name existing folders.
    const bool valid = !newName.isEmpty() && !newName.contains(QLatin1Char('/')) &&
                       newName != QLatin1String(".") && newName != QLatin1String("..");
    // The order matters: the rename on disk is the last test, so it is tried only for a valid name
    // that is still free.
    if (!valid || QFileInfo::exists(newPath) || !QDir().rename(pidl.path(), newPath)) {
        showError(tr("Cannot rename \"%1\" to \"%2\".").arg(oldName, newName));
        const QSignalBlocker quiet(m_tree);
        item->setText(0, oldName);
        return;
    }
    showError(QString());
    const ItemIdList renamedPidl(pidl.root(), newPath);
    {
        const QSignalBlocker quiet(m_tree);
        item->setText(0, shellpath::DisplayNameOf(renamedPidl));
        item->setData(0, kPidlRole, renamedPidl.toText());
        item->setToolTip(0, newPath);
    }
    // What lies below was listed under the old name.
    if (item->data(0, kFilledRole).toBool() && item->childCount() > 0)
        refill(item);
    // A rename leaves the current item the same, so the tree emits no currentItemChanged. The
    // direct call gives the edit box and the callback the new name.
    if (item == m_tree->currentItem())
        selectionChanged(item);
}

void FolderBrowseDialog::accept() {
    if (!m_ok->isEnabled())
        return;
    const ItemIdList selected = selectedItem();
    const QString typed = m_edit ? m_edit->text().trimmed() : QString();
    // Text equal to the display name means nothing was typed, and the selected item is the choice.
    // With "/srv" selected, typing "logs" asks for "/srv/logs".
    if (!typed.isEmpty() && typed != shellpath::DisplayNameOf(selected)) {
        const QString path = typedPath(typed, shellpath::ShellPathFromPidl(selected));
        const ItemIdList pidl = path.isEmpty() ? ItemIdList() : shellpath::ShellPidlFromPath(path);
        if (!pidl.isNull()) {
            m_result = pidl;
            QDialog::accept();
            return;
        }
        if (m_info.ulFlags & BIF_VALIDATE) {
            // A non-zero answer keeps the dialog open for another try. Zero closes it as
            // cancelled, without a result.
            if (notify(BFFM_VALIDATEFAILED, m_edit->text()) != 0)
                return;
            m_result.reset();
            QDialog::reject();
            return;
        }
    }
    // Reached with an untouched or empty box, and also when a typed path names nothing but
    // BIF_VALIDATE is not set: then the selected item is returned.
    if (selected.isNull())
        return;
    m_result = selected;
    QDialog::accept();
}

void FolderBrowseDialog::renameItem(QTreeWidgetItem* item) {
    if (item && (item->flags() & Qt::ItemIsEditable))
        m_tree->editItem(item);
}

// Empty for no item, for an item without a path and for a file, so a non-empty result is an
// existing folder.
QString FolderBrowseDialog::folderOf(const QTreeWidgetItem* item) const {
    const QString path = shellpath::ShellPathFromPidl(pidlOf(item));
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

// Lists an item's children anew while keeping it open or closed, and tries to keep the selection
// below it.
void FolderBrowseDialog::refill(QTreeWidgetItem* item) {
    const ItemIdList here = pidlOf(item);
    const ItemIdList current = selectedItem();
    // Has to be worked out before the children are deleted. The selection is kept as a list
    // because the item pointer would dangle.
    const bool currentBelow = current != here && shellpath::Contains(here, current);
    {
        const QSignalBlocker quiet(m_tree);
        const bool open = item->isExpanded();
        qDeleteAll(item->takeChildren());
        item->setData(0, kFilledRole, false);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // With signals blocked, expanding does not reach fill(), so it is called directly, after
        // its mark was cleared.
        fill(item);
        if (item->childCount() == 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        item->setExpanded(open);
    }
    // Done after the blocker is gone, so that a new current item reaches selectionChanged(). If
    // the old selection no longer exists, the relisted folder becomes current.
    if (currentBelow) {
        SetSelection(current);
        if (selectedItem() != current)
            m_tree->setCurrentItem(item);
    }
}

// Rebuilds the tree from its root. Clearing deletes every item, so open folders and the selection
// are remembered as lists and looked up again.
void FolderBrowseDialog::Refresh() {
    const ItemIdList current = selectedItem();
    QList<ItemIdList> open;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->isExpanded())
            open << pidlOf(*it);
    }
    const ItemIdList root = pidlOf(m_tree->topLevelItem(0));
    {
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
        addItem(nullptr, root);
        // Parents come before their children in the list.
        for (const ItemIdList& pidl : open) {
            // A folder that has vanished matches nothing and is skipped. The loop ends at the
            // match, so the iterator does not go on over a tree that fill() has just changed.
            for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
                if (pidlOf(*it) == pidl) {
                    fill(*it);
                    (*it)->setExpanded(true);
                    break;
                }
            }
        }
    }
    // Climbs until something can be selected: if "/a/b/c" is gone but "/a/b" exists, "/a/b"
    // becomes current. It runs with signals on, so the edit box and the callback follow.
    for (ItemIdList p = current; !p.isNull() && !m_tree->currentItem();
         p = shellpath::ParentOf(p)) {
        if (p.isVirtual() || QFileInfo::exists(p.path()))
            SetSelection(p);
    }
    if (!m_tree->currentItem())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

QMenu* FolderBrowseDialog::contextMenuFor(QTreeWidgetItem* item) {
    auto* menu = new QMenu(this);
    // A folder not listed yet has no children, so its indicator tells whether it can open.
    const bool opens =
        item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    QAction* open = menu->addAction(item->isExpanded() ? tr("Collapse") : tr("Expand"),
                                    [item] { item->setExpanded(!item->isExpanded()); });
    open->setEnabled(opens);
    menu->addSeparator();
    const QString folder = folderOf(item);
    QAction* newFolder = menu->addAction(tr("New Folder"), [this, item] {
        // makeNewFolder() works in the current item, which need not be the one the menu was opened
        // on.
        m_tree->setCurrentItem(item);
        makeNewFolder();
    });
    newFolder->setEnabled(!folder.isEmpty() && QFileInfo(folder).isWritable());
    QAction* rename = menu->addAction(tr("Rename"), [this, item] { renameItem(item); });
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setEnabled(item->flags() & Qt::ItemIsEditable);
    menu->addSeparator();
    QAction* refresh = menu->addAction(tr("Refresh"), this, &FolderBrowseDialog::Refresh);
    // F5 works without the menu as well, through keyPressEvent().
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    return menu;
}

// Returns true only when every source is in place. A refusal or failure is shown in the error
// label.
bool FolderBrowseDialog::dropFiles(QTreeWidgetItem* item, const QMimeData& data,
                                   Qt::DropAction action) {
    const QString folder = folderOf(item);
    if (folder.isEmpty() || !QFileInfo(folder).isWritable()) {
        showError(tr("\"%1\" cannot take files.").arg(item ? item->text(0) : QString()));
        return false;
    }
    QStringList sources;
    for (const QUrl& url : data.urls()) {
        // One address that is not a local file refuses the whole drop.
        if (!url.isLocalFile()) {
            showError(tr("Only files of this computer can be dropped here."));
            return false;
        }
        // Cleaning removes a trailing slash; from "/srv/a/" fileName() would be empty and the
        // target would be the folder itself.
        sources << QDir::cleanPath(url.toLocalFile());
    }
    if (sources.isEmpty()) {
        showError(tr("Nothing to drop: no files."));
        return false;
    }
    // Every part is checked before anything is copied or moved.
    for (const QString& source : sources) {
        const QFileInfo info(source);
        const QString target = folder + QLatin1Char('/') + info.fileName();
        // exists() follows links, so a link whose target is gone needs the second test to pass as
        // a source.
        if (!info.exists() && !info.isSymLink()) {
            showError(tr("\"%1\" no longer exists.").arg(source));
            return false;
        }
        // The added slash limits the test to whole names: "/srv/a" cannot go into "/srv/a/b", but
        // it can go into "/srv/ab".
        if (source == folder || folder.startsWith(source + QLatin1Char('/'))) {
            showError(tr("\"%1\" cannot go into itself.").arg(info.fileName()));
            return false;
        }
        // The link test catches a name held by a dangling link, for which exists() is false.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (info.absolutePath() == folder && action == Qt::MoveAction)
                continue; // already there
            showError(tr("\"%1\" already holds \"%2\".").arg(folder, info.fileName()));
            return false;
        }
    }
    for (const QString& source : sources) {
        const QFileInfo info(source);
        // Only a move into the folder the source is already in gets this far, and it needs no
        // work.
        if (info.absolutePath() == folder)
            continue;
        const QString target = folder + QLatin1Char('/') + info.fileName();
        const bool done =
            action == Qt::MoveAction ? moveEntry(source, target) : copyEntry(source, target);
        if (!done) {
            showError(tr("Cannot put \"%1\" into \"%2\".").arg(source, folder));
            // Sources handled before the failure stay in the folder, so the tree has to show them.
            refill(item);
            return false;
        }
    }
    showError(QString());
    refill(item);
    return true;
}

void FolderBrowseDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Refresh();
        return;
    }
    if (!isWindow()) {
        // Inside another window Escape belongs to that window, and Enter
        // opens or closes the folder instead of choosing it.
        if (event->key() == Qt::Key_Escape) {
            // An ignored key event goes on to the parent widget; QDialog would close on it
            // instead.
            event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (QTreeWidgetItem* item = m_tree->currentItem())
                item->setExpanded(!item->isExpanded());
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool FolderBrowseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tree->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // The enter event is accepted for any addresses, because without that no move events
        // follow. Whether the folder under the pointer can take them is decided at each move.
        e->setAccepted(e->mimeData()->hasUrls());
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QString folder = folderOf(m_tree->itemAt(e->position().toPoint()));
        if (e->mimeData()->hasUrls() && !folder.isEmpty() && QFileInfo(folder).isWritable()) {
            // Anything but a move, such as a link, is offered as a copy; the drop below makes the
            // same choice.
            e->setDropAction(e->proposedAction() == Qt::MoveAction ? Qt::MoveAction
                                                                   : Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const Qt::DropAction action =
            e->proposedAction() == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
        if (dropFiles(m_tree->itemAt(e->position().toPoint()), *e->mimeData(), action)) {
            // Tells the source of the drag which action was really carried out.
            e->setDropAction(action);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

std::optional<ItemIdList> BrowseForFolder(const BrowseInfo& info) {
    FolderBrowseDialog dialog(info);
    // Runs before the dialog is shown, so the start item and whatever the callback sets are in
    // place when it appears.
    dialog.initialize();
    // Cancel and a failed validation that closes the dialog both end here without a value.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}
