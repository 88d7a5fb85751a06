// Deleting and moving the selected links, loading one link into the current
// record, showing the document card, opening a link's folder and exporting
// the list to a workbook.

#include "DocCardForms.h"
#include "LinkListStore.h"
#include "cLinkList.h"

#include "DocModelLog.h"
#include "app/data/ConnectionErrors.h"
#include "app/data/LockWait.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/integration/C_Excell.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/MsgBox.h"

#include <QByteArray>

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

// Set by the main window's start-up from the settings.
bool gDeleteFileWithLink = false;

namespace {

void ResetDeleteFileWithLink() {
    gDeleteFileWithLink = false;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetDeleteFileWithLink);

constexpr int16_t kPathColumn = 2;
constexpr int16_t kMachineColumn = 5;

LinkExportStepHook g_exportStepHook;

// The file a deleted link takes with it, or none. A link stored on another
// computer keeps a path of that computer: the file at the same path here is
// someone else's and is left alone. Only files go; a folder link never takes
// its folder.
QString fileOfLink(const ListItem& item) {
    const QString path = item.SubItems(kPathColumn);
    const QString machine = item.SubItems(kMachineColumn);
    const bool otherComputer =
        !machine.isEmpty() && machine != QLatin1String("0") && !IsThisComputer(machine);
    if (otherComputer && IsLocalDrivePath(path))
        return QString();
    return FileExists(path) ? path : QString();
}

} // namespace

std::vector<ListItem*> cLinkList::selectedItems() const {
    std::vector<ListItem*> out;
    const int n = lv().ListItems().Count();
    for (int i = 1; i <= n; ++i) {
        ListItem* item = itemAt(i);
        if (item->Selected())
            out.push_back(item);
    }
    return out;
}

void cLinkList::RemoveSelectedItems() {
    // From the end, so positions still to visit do not move.
    ::ListItems& items = lv().ListItems();
    for (int i = items.Count(); i >= 1; --i)
        if (itemAt(i)->Selected())
            items.Remove(Variant(static_cast<int32_t>(i)));
}

bool cLinkList::IsLinkIdListed(const QString& key) const {
    return lv().ListItems().Find(key) != nullptr;
}

bool cLinkList::DeleteSelectedUseSql() {
    if (!lvFirstSelectedItem())
        return false;
    // The question says what goes: the link's name, or how many.
    const std::vector<ListItem*> chosen = selectedItems();
    const QString what = chosen.size() == 1
                             ? QStringLiteral("\"%1\" will be deleted.").arg(chosen.front()->Text())
                             : QStringLiteral("%1 links will be deleted.").arg(chosen.size());
    if (MsgBox(LangText(89) + QStringLiteral("\n\n") + what, vbOKCancel | vbExclamation) != vbOK)
        return false;

    // The ids are the program's own numbers, read back from the row keys.
    std::vector<QString> ids;
    QStringList files;
    for (ListItem* item : selectedItems()) {
        const Variant id = GetListItemID(item);
        if (!HasValue(id) || id.toString().isEmpty())
            continue;
        ids.push_back(id.toString());
        const QString file = fileOfLink(*item);
        if (!file.isEmpty())
            files << file;
    }
    if (ids.empty() || !LinkListStore::MayChangeLinks(ids))
        return false;

    if (!WriteAskingAfterLockWaits(QStringLiteral("the deletion"),
                                   [&] { LinkListStore::DeleteLinks(ids); }))
        return false;
    if (gDeleteFileWithLink && !files.isEmpty())
        DeleteToRecycleBin(files);
    RemoveSelectedItems();
    return true;
}

bool cLinkList::MoveSelectedToFolderUseSql(const Variant& FoldTO) {
    if (!HasValue(FoldTO))
        return false;
    std::vector<QString> ids;
    for (ListItem* item : selectedItems()) {
        const QString id = NzString(GetListItemID(item));
        if (!id.isEmpty())
            ids.push_back(id);
    }
    if (ids.empty() || !LinkListStore::MayChangeLinks(ids))
        return false;
    if (!LinkListStore::MoveLinks(ids, FoldTO)) {
        MsgBox(FolderGoneText(), vbExclamation);
        return false;
    }
    RemoveSelectedItems();
    return true;
}

bool cLinkList::MoveSelectedToFolderUseJet(const Variant& FoldTO) {
    if (!HasValue(FoldTO))
        return false;
    std::vector<Variant> ids;
    for (ListItem* item : selectedItems()) {
        const Variant id = GetListItemID(item);
        if (HasValue(id))
            ids.push_back(id);
    }
    std::vector<QString> texts;
    for (const Variant& id : ids)
        texts.push_back(id.toString());
    if (ids.empty() || !LinkListStore::MayChangeLinks(texts))
        return false;
    if (!LinkListStore::MoveLinksRowByRow(ids, FoldTO)) {
        MsgBox(FolderGoneText(), vbExclamation);
        return false;
    }
    RemoveSelectedItems();
    return true;
}

bool cLinkList::LoadLink(const Variant& LinkID) {
    if (!HasValue(LinkID))
        return false;
    try {
        readLinkIntoRecord(LinkID);
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
        // Ends silently; the caller sees false.
        return false;
    }
}

void cLinkList::readLinkIntoRecord(const Variant& LinkID) {
    QStringList customColumns;
    if (CustomFields)
        for (const auto& field : *CustomFields)
            customColumns << field->DataField;
    LoadedRow.reset();
    // The whole row is read before the record changes, so a failing
    // column cannot leave a record that is half one link, half another.
    const std::optional<StoredLink> row = LinkListStore::ReadLink(LinkID, customColumns);
    LoadedRow = row ? std::make_shared<const StoredLink>(*row) : nullptr;
    if (!row)
        return;
    static constexpr std::pair<Variant cLinkList::*, Variant StoredLink::*> kColumns[] = {
        {&cLinkList::FOLDER_ID, &StoredLink::folderId},
        {&cLinkList::No, &StoredLink::no},
        {&cLinkList::Name, &StoredLink::name},
        {&cLinkList::path, &StoredLink::path},
        {&cLinkList::DATE_OPEN, &StoredLink::dateOpen},
        {&cLinkList::User, &StoredLink::user},
        {&cLinkList::SysUser, &StoredLink::sysUser},
        {&cLinkList::MACHINE, &StoredLink::machine},
        {&cLinkList::NOTE, &StoredLink::note},
        {&cLinkList::IsShared, &StoredLink::isShared},
        {&cLinkList::AuthorId, &StoredLink::authorId},
        {&cLinkList::AuthorName, &StoredLink::authorName},
    };
    LINK_ID = LinkID;
    for (const auto& [field, column] : kColumns)
        this->*field = *row.*column;
    ReadCustomFields(row->custom);
}

void cLinkList::ShowLvItemCard(ListItem* ItmX, QWidget* CallForm) {
    if (!ItmX)
        return;
    ShowStoredLinkCard(GetListItemID(ItmX), CallForm);
}

bool cLinkList::ShowStoredLinkCard(const Variant& LinkID, QWidget* CallForm) {
    if (!HasValue(LinkID))
        return false;
    try {
        readLinkIntoRecord(LinkID);
    } catch (const AppError& e) {
        // A connection that failed has said so in its own box.
        ShowGenericErrorBoxes(e);
        return false;
    }
    if (!LoadedRow) {
        MsgBox(LinkGoneText(), vbExclamation);
        return false;
    }
    ShowLinkCard(CallForm);
    return true;
}

QString cLinkList::LinkGoneText() {
    return QStringLiteral("This link is no longer in the database.");
}

void cLinkList::ShowLinkCard(QWidget* CallForm) {
    // The card holds its list while it is open; a list nobody shares could
    // go away under it.
    if (weak_from_this().expired())
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("cLinkList.ShowLinkCard"));
    gCardCallForm = CallForm;
    gCardLinkList = this;
    ShowDocCardForm(gUiDirection == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}

void cLinkList::ExploreLinkPath(QWidget* hwnd, const Variant& LinkID) {
    // Each step runs whatever the one before did; nothing is reported.
    LoadLink(LinkID);
    QString folder;
    try {
        // A link without a computer ("" or "0") opens its folder as stored,
        // as opening the link itself does.
        folder = ToNetworkPath(GetFileDirectory(path), NzString(MACHINE));
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
    }
    try {
        ExploreFolder(hwnd, folder);
    } catch (const AppError&) {
        noteSwallowed(lcDocModel);
    }
}

void SetLinkExportStepHook(LinkExportStepHook hook) {
    g_exportStepHook = std::move(hook);
}

namespace {

// Made out of line: inlined into the export's lambda, the four values' moves
// trip GCC's maybe-uninitialized warning under the sanitizers.
[[gnu::noinline]] ExcelRowValues exportRow(const QString& number, const QString& name,
                                           const QString& path, int64_t size) {
    ExcelRowValues row;
    row.reserve(4);
    row.emplace_back(Variant(number));
    row.emplace_back(Variant(name));
    row.emplace_back(Variant(path));
    row.emplace_back(Variant(size));
    return row;
}

} // namespace

void cLinkList::ExportToExcell(WId /*hwnd*/, const QString& folderName) {
    lvPwCtl& list = lv();
    // The whole folder, also when its rows are still coming in.
    SlicedListFill::Complete(list.lvObj());
    const int n = list.ListItems().Count();
    if (n == 0)
        return;
    // The rows are copied first: the list may change while the workbook is
    // written on a thread of its own. The copy keeps the texts as the list
    // does, UTF-8 end to end in one buffer: no allocation per text on the
    // window's thread. The writer decodes them.
    static constexpr int kExported[] = {1, 0, kPathColumn, kMachineColumn};
    constexpr size_t kPerRow = std::size(kExported);
    QByteArray texts;
    std::vector<qsizetype> ends; // where each text ends in texts
    ends.reserve(size_t(n) * kPerRow);
    for (int i = 1; i <= n; ++i) {
        const ListItem* item = itemAt(i);
        for (const int column : kExported) {
            const ListItem::Utf8Cell cell = item->cellUtf8(column);
            texts.append(cell.head).append(cell.rest);
            ends.push_back(texts.size());
        }
    }
    const auto text = [&](size_t k) {
        const qsizetype begin = k == 0 ? 0 : ends[k - 1];
        return QString::fromUtf8(texts.constData() + begin, ends[k] - begin);
    };
    C_Excell xl;
    if (!xl.OpenExcelFile(QStringLiteral("Tallybook Link List"), 2))
        return;
    xl.StoreExcelRow({Variant(QString()),
                      Variant(QStringLiteral("Tallybook Report for folder: ") + folderName)});
    xl.StoreExcelRow({Variant("No"), Variant("Name"), Variant("Full Path"), Variant("File size")});
    xl.CreateBorderHeader(QStringLiteral("A2"), QStringLiteral("D2"), 16744576);

    // The share root and the mount table read once for every row.
    const NetworkPaths networkPaths = NetworkPaths::Read();
    // Rows are counted twice: once stored, once written to the file.
    const LinkExportStepHook stepHook = g_exportStepHook;
    const auto reached = [&](LinkExportStep step) {
        if (stepHook)
            stepHook(step);
    };
    const auto write = [&](BackgroundWork::Progress& progress) {
        progress.setMaximum(2 * n);
        reached(LinkExportStep::WritingRows);
        bool stopped = false;
        for (int i = 0; i < n; ++i) {
            stopped = progress.cancelled();
            if (stopped)
                break;
            const size_t k = size_t(i) * kPerRow;
            const QString path = text(k + 2);
            // The size of the file the link opens: another computer's file is
            // measured through its share, not by the same path here.
            const int64_t size = GetFileSizeLow(networkPaths.ToNetworkPath(path, text(k + 3)));
            xl.StoreExcelRow(exportRow(text(k), text(k + 1), path, size));
            progress.setValue(i + 1);
        }
        // Freed here: the window's thread has no work with them.
        QByteArray().swap(texts);
        std::vector<qsizetype>().swap(ends);
        if (stopped)
            return false;
        for (int16_t column = 1; column <= 4; ++column)
            xl.AutoFitColumns(column);
        const bool saved = xl.SaveWorkbook(
            [&](int written) {
                progress.setValue(n + written);
                return !progress.cancelled();
            },
            [&] {
                // The compression counts nothing and cannot stop half-way.
                progress.setMaximum(0);
                progress.setLabel(QStringLiteral("Finishing the workbook..."));
                reached(LinkExportStep::Finishing);
            });
        // A long sheet takes a while to free: not on the main thread.
        xl.ReleaseWorkbook();
        return saved;
    };
    bool saved = false;
    try {
        saved = BackgroundWork(list.window(), QStringLiteral("ExportProgress"),
                               QStringLiteral("Exporting %1 links...").arg(n))
                    .run(write);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("The list could not be exported. %1").arg(e.Description()),
               vbOKOnly | vbExclamation);
        return;
    }
    if (saved)
        xl.ShowSaved();
    else
        xl.DiscardSaved();
}
