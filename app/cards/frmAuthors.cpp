/*
 * Shows the authors in a list and stores each added, renamed or deleted one at once through
 * m_authors. Each row carries its author's id under Qt::UserRole, and the handlers find rows and
 * address authors by that id, as a row's position changes with its name. After a change they
 * refill the list with LoadAuthors, so it shows what is stored. Filling sets off the same
 * itemChanged signal as a user's edit; m_filling tells the two apart.
 */
#include "frmAuthors.h"

#include "app/data/LockWait.h"
#include "app/foundation/FormHelpers.h"
#include "app/users/UserRights.h"
#include "app/widgets/EscapeCloser.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the form is destroyed, so Load cannot be handed a dead
// form.
QPointer<frmAuthors> gLoaded_frmAuthors;

} // namespace

frmAuthors* frmAuthors::Load(QWidget* owner) {
    return LoadForm(gLoaded_frmAuthors, owner);
}

frmAuthors::frmAuthors(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmAuthors"));
    setWindowTitle(QStringLiteral("Authors"));
    resize(ui::PixelsFromTwips(5400), ui::PixelsFromTwips(5100));

    lstAuthors = new QListWidget(this);
    lstAuthors->setObjectName(QStringLiteral("lstAuthors"));
    lstAuthors->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstAuthors, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &frmAuthors::AddAuthor);
    connect(btnDelete, &QPushButton::clicked, this, &frmAuthors::DeleteSelected);
    connect(btnClose, &QPushButton::clicked, this, [this] { UnloadForm(this); });
    connect(lstAuthors, &QListWidget::itemChanged, this, &frmAuthors::itemRenamed);
    // Insert adds, Delete on the list deletes; a name is stored as it is
    // typed, so Esc closes without asking.
    const struct {
        QKeySequence key;
        QWidget* on;
        void (frmAuthors::*command)();
    } keys[] = {{QKeySequence(Qt::Key_Insert), this, &frmAuthors::AddAuthor},
                {QKeySequence(Qt::Key_Delete), lstAuthors, &frmAuthors::DeleteSelected}};
    // The widget decides the reach of a key: Insert works anywhere in the window, Delete only
    // while the focus is in the list.
    for (const auto& k : keys) {
        auto* shortcut =
            new QShortcut(k.key, k.on, nullptr, nullptr,
                          k.on == this ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.command);
    }
    EscapeCloser::Install(this, [] { return false; });
    CenterOnOwner(this);
    LoadAuthors();
}

void frmAuthors::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

// Walks the rows one by one; null when no row has the id, which callers must check, since a reload
// can fail or the author may be gone.
QListWidgetItem* frmAuthors::itemOf(int32_t id) const {
    for (int i = 0; i < lstAuthors->count(); ++i)
        if (lstAuthors->item(i)->data(Qt::UserRole).toInt() == id)
            return lstAuthors->item(i);
    return nullptr;
}

void frmAuthors::LoadAuthors() {
    // The id has to be read before clear(), which deletes the items and leaves this pointer
    // dangling. Without a current row it is 0.
    const QListWidgetItem* current = lstAuthors->currentItem();
    const int32_t selected = current ? current->data(Qt::UserRole).toInt() : 0;
    // Setting an item's data and flags below emits itemChanged. Without this flag itemRenamed
    // would take each row being filled for a rename, save it and queue another reload.
    m_filling = true;
    lstAuthors->clear();
    try {
        for (const C_Authors::Row& row : m_authors.List()) {
            auto* item = new QListWidgetItem(row.auName, lstAuthors);
            item->setData(Qt::UserRole, row.auId);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    m_filling = false;
    if (QListWidgetItem* again = itemOf(selected))
        lstAuthors->setCurrentItem(again);
}

void frmAuthors::AddAuthor() {
    if (!UserRights::Ask(RightsCommand::AddAuthor))
        return;
    if (!m_authors.Add(Variant())) {
        MsgBox(QStringLiteral("The new author was not added"), vbExclamation);
        return;
    }
    // Taken before the reload; the id is the only way to find the new row, whose place in the list
    // is not known here.
    const int32_t id = m_authors.currAuId.toInt();
    LoadAuthors();
    if (QListWidgetItem* item = itemOf(id)) {
        lstAuthors->setCurrentItem(item);
        // Ending this edit with a changed name goes through itemRenamed like any other rename.
        // Cancelling it leaves the author under the name it was added with.
        lstAuthors->editItem(item);
    }
}

// Runs inside the item's own change signal, so the reload at the end is queued: done directly, its
// clear() would delete the item while the list is still finishing the edit.
void frmAuthors::itemRenamed(QListWidgetItem* item) {
    if (m_filling || !item)
        return;
    const int32_t id = item->data(Qt::UserRole).toInt();
    // Save takes no arguments, so id and name must both be set first. The name loses its outer
    // blanks: " Ann " is stored as "Ann".
    m_authors.currAuId = Variant(id);
    m_authors.currAuName = Variant(item->text().trimmed());
    try {
        // A lock held elsewhere asks Retry or Cancel: the typed name is not
        // lost to a few seconds' wait.
        if (UserRights::Ask(RightsCommand::RenameAuthor))
            WriteAskingAfterLockWaits(QStringLiteral("the author's new name"),
                                      [this] { m_authors.Save(); });
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    // The list shows what is stored, in name order: a refused or failed
    // rename brings the stored name back.
    QMetaObject::invokeMethod(this, &frmAuthors::LoadAuthors, Qt::QueuedConnection);
}

void frmAuthors::DeleteSelected() {
    QListWidgetItem* item = lstAuthors->currentItem();
    if (!item || !UserRights::Ask(RightsCommand::DeleteAuthor))
        return;
    try {
        // When Del returns false the list stays as it is. After a deletion the reload no longer
        // finds the old id, so it restores no selection.
        if (m_authors.Del(Variant(item->data(Qt::UserRole).toInt())))
            LoadAuthors();
    } catch (const AppError& e) {
        MsgBox(e.Description());
        LoadAuthors();
    }
}
