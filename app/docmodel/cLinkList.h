#pragma once

#include "LinkBatchReport.h"
#include "LinkRecord.h"
#include "PathRename.h"
#include "app/cards/FieldCollection.h"
#include "lvPwCtl.h"

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AppError;
class ListItem;
class NetworkPaths;
struct LinkCustomValue;
struct StoredLink;
struct LinkEdit;
enum class EditResult;

// The option "CheckBrokenLinks" (the main window's setting): true makes the
// target check mark missing targets and folders, false only web addresses.
extern bool gCheckBrokenLinks;
// The option "DeleteFileWithLink" (the main window's setting): true makes
// the delete of links send their files to the trash.
extern bool gDeleteFileWithLink;

// What a probe of a link target found.
struct TargetProbeResult {
    bool isFile = false;
    bool isFolder = false;
};
// A probe handed to the worker, awaited later.
struct LinkProbeJob;
// Probes one target path. It runs on a worker thread and must not touch the
// user interface.
using TargetProbe = std::function<TargetProbeResult(const QString& path)>;

// Replaces the probe (tests); an empty function restores the file-system probe.
void SetLinkTargetProbe(TargetProbe probe);
// How long one probe may take before its target counts as missing.
void SetLinkProbeTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds LinkProbeTimeout();
// Where the work of an export stands: about to write the rows, or about to
// compress the workbook, which cannot stop.
enum class LinkExportStep { WritingRows, Finishing };
// Told on the work's thread at each step, so a test can act at a known point;
// an empty function (the default) tells nobody.
using LinkExportStepHook = std::function<void(LinkExportStep)>;
void SetLinkExportStepHook(LinkExportStepHook hook);
// Back to the state before start-up.
void ResetLinkListGlobals();
// Whether two link paths name the same document: exactly the same text, or
// web addresses that differ only in the case of their scheme and host.
bool SameLinkPath(const QString& a, const QString& b);

// The link list: the current link record, the list control it fills with
// the visible links of a folder, and the reads and writes of T_LINKS. A list
// that shows a card is owned through a shared pointer: the card keeps it for
// as long as it is open, whoever else lets it go.
class cLinkList : public std::enable_shared_from_this<cLinkList> {
public:
    cLinkList();
    ~cLinkList();
    cLinkList(const cLinkList&) = delete;
    cLinkList& operator=(const cLinkList&) = delete;

    int16_t lvClm_NO = 0;
    QPointer<lvPwCtl> lvLinks;
    bool AddSameLinkToSameFolder = true;
    // The current link record.
    Variant LINK_ID;
    Variant FOLDER_ID;
    Variant HeadPage;
    Variant No;
    Variant Name;
    Variant path;
    Variant DATE_OPEN;
    Variant NOTE;
    Variant User;
    Variant SysUser;
    Variant MACHINE;
    Variant Kind;
    Variant IsShared;
    Variant AuthorId;
    Variant AuthorName;
    bool FinishLinkCheck = true;
    bool StopLinkCheck = false;
    bool RefreshOnNewLink = false;
    bool ForceLinkSave = false;
    // The row the last LoadLink read, as the database gave it; none when
    // that link was gone. A window keeps it to check, when it saves, that
    // the row still holds what it loaded.
    std::shared_ptr<const StoredLink> LoadedRow;
    float MsDnX = 0;
    float MsDnY = 0;
    int32_t ACTION = 0;
    // Set by the owner (card controller, search window); never made here.
    std::shared_ptr<FieldCollection> CustomFields;
    QString lastValidationErrorMessage;

    // ---- Record and list helpers ----
    void ClearFields();
    ListItem* lvFirstSelectedItem() const;
    QString lvFirstSelectedSubItem(int16_t Idx) const;
    int32_t lvFirstSelectedItemId() const;
    ListItem* LastHit() const;
    QString LastHitSubItem(int16_t Idx) const;
    Variant GetListItemID(ListItem* ItmX) const;
    int32_t MaxNO() const;
    // The paths of the selected rows, in list order (entry 1 first); false
    // and no entries when nothing is selected.
    bool PackSelectedToArr(std::vector<QString>& PathArr) const;
    static QString LinkIcon(const Variant& path);
    // The icon of a path's extension (the text after its last dot).
    static QString IconOfExtension(QStringView ext);

    // ---- Loading and visibility ----
    // Fills the list with the folder's visible links: the first page at once,
    // the rest in slices from the event loop (SlicedListFill); `listed` runs
    // once the last row is in, at once when the first page held them all,
    // never when the load failed or another took its place.
    void LoadListByFolder(const Variant& FOLDER, bool ForceReload = false,
                          std::function<void()> listed = {});
    void MarkMultipageDocuments(const Variant& FolderId);
    // The database parts of the loads: plain records, no list control needed.
    // A failing query raises its error.
    std::vector<LinkRecord> ReadFolderRows(const Variant& FOLDER) const;
    // The ids of the folder's visible links that have pages.
    std::vector<Variant> ReadMultipageHeads(const Variant& FolderId) const;
    // The visible pages of one head, in table order.
    std::vector<LinkRecord> ReadPageRows(const Variant& headId) const;
    // The view part of LoadListByFolder: the rows, in order, replace the list's.
    void FillList(const std::vector<LinkRecord>& rows);
    // Adds rows after those the list shows.
    void AppendListRows(const std::vector<LinkRecord>& rows);
    // lkQu is accepted for its callers; the path travels as a bound value.
    int32_t IsExistInVisibleScope(const Variant& LinkPath,
                                  const QString& lkQu = QStringLiteral("'"));
    // FoldArr holds entries 1..n from the front.
    Variant IsExistNotBelongLink(const std::vector<int32_t>& FoldArr);
    Variant GetCustomFieldValue(const QString& fldName) const;

    // ---- Target check and page rows ----
    void LoadLinkPages(ListItem* HeadItmX);
    // Checks the targets of the rows on screen, then of the rows that come
    // on screen (scrolled to, the list grown or shown) until the next check,
    // load or stop: a row never shown is never probed.
    void CheckMarkLinkExistance();

    // ---- Rename tracking ----
    // Rewrites the paths of the links under a renamed or moved folder: this
    // computer's links, or every computer's for a path under the share root.
    // Both variables come back with a final "/". All rows change or none.
    void UpdateOnChangePath(Variant& Path_FR, Variant& Path_TO);
    // Rewrites the links to one renamed file (same choice of computers);
    // true when a row changed.
    bool UpdateOnChangeItem(const Variant& ITEM_FR, const Variant& ITEM_TO);
    // Appends a row to the rename log; both texts come back with a final "/".
    void WriteRenamingEvent(QString& PathBef, QString& PathAft);
    // The paths a rename on this computer can move: this computer's links
    // and every link under the share root. Errors reach the caller.
    QStringList FollowedLinkPaths();

    // ---- Add, validate and save ----
    bool Validate();
    bool Add(bool RefreshList);
    bool Save();
    // Stores a window's edit of a stored link (LinkListStore::SaveLinkEdit)
    // when the current user may change the link (a refusal is shown), then
    // shows the link in the list as stored. Database errors reach the caller.
    EditResult SaveEdit(const LinkEdit& edit);
    // What a box says when the folder a link was to go into is gone.
    static QString FolderGoneText();
    // Adds a link for each file in one transaction, with the folder, page,
    // date, users and computer of the current record, numbered on from the
    // list's largest number, and lists them. A failure or a cancel leaves
    // nothing stored; files that cannot be stored are passed over and named.
    // `progress` hears how many were handled and returns false to cancel.
    LinkBatchReport AddLinks(const std::vector<NewLinkFile>& files,
                             const std::function<bool(int handled)>& progress = {});

    // ---- Delete, move, load one link, search, cards and export ----
    // After a confirmation; the error of a failing statement goes to the
    // caller with nothing changed.
    bool DeleteSelectedUseSql();
    bool MoveSelectedToFolderUseSql(const Variant& FoldTO);
    bool MoveSelectedToFolderUseJet(const Variant& FoldTO);
    // True when the query ran, also when no row matched; a failure leaves
    // the record as it was.
    bool LoadLink(const Variant& LinkID);
    // Fills the list with the visible links that meet every given criterion;
    // searchText comes back with "*" and '"' turned into "%". In the text and
    // in text custom fields "*" (and '"') stand for any text and every other
    // character, "%", "_" and "\" included, for itself. Values travel as
    // bound values, so LikeQuote and UseSql no longer shape the statement; a
    // to-date includes the whole of that day. True when a row was found.
    bool LoadListBySearchStr(QString& searchText, const Variant& KEY_ID, bool SearchNames,
                             bool SearchNotes, const QString& foldersIn, const Variant& DATE_FR,
                             const Variant& DATE_TO, const QString& LikeQuote, bool UseSql);
    // The card of the row's link: ShowStoredLinkCard with the row's id.
    void ShowLvItemCard(ListItem* ItmX, QWidget* CallForm);
    // Reads the chosen link into the record and shows its card; when the
    // read fails or finds no row, says why and shows no card (the record
    // would still be the link read before). False when no card was shown.
    bool ShowStoredLinkCard(const Variant& LinkID, QWidget* CallForm);
    // The card of the record as the caller filled it (a new document).
    void ShowLinkCard(QWidget* CallForm);
    // What a box says when the link a window was opened for is gone.
    static QString LinkGoneText();
    // Loads the link and opens its folder in the file manager; another
    // computer's local folder through that computer's share. Reports nothing.
    void ExploreLinkPath(QWidget* hwnd, const Variant& LinkID);
    // Writes the rows to a new workbook and shows it; an empty list writes
    // nothing.
    void ExportToExcell(WId hwnd, const QString& folderName);

private:
    void RemoveSelectedItems();
    bool IsLinkIdListed(const QString& key) const;
    // The selected rows in list order.
    std::vector<ListItem*> selectedItems() const;

private:
    using SqlFilter = ado::SqlCondition;

    SqlFilter GetFolderFilter(const Variant& F) const;
    // The folder's visible links that are not pages.
    SqlFilter FolderRowsFilter(const Variant& FOLDER) const;
    SqlFilter GetFolderFilterQualified(const Variant& F) const;
    SqlFilter GetUserFilter() const;
    SqlFilter GetFoldersMachineFilter(const std::vector<int32_t>& FoldArr) const;
    SqlFilter GetPageCountSql(const Variant& FolderId) const;

    ListItem* FindLinkItem(const Variant& id) const;
    // LoadLink's read; its failure is thrown.
    void readLinkIntoRecord(const Variant& LinkID);
    // Copies a read row's custom columns into CustomFields; a column the
    // read did not reach leaves its field as it was.
    void ReadCustomFields(const std::vector<LinkCustomValue>& row);
    // Copies CustomFields into a row to store.
    void WriteCustomFields(std::vector<LinkCustomValue>& row) const;
    void ClearCustomFields();
    // The current record as a row to store, custom fields included.
    StoredLink recordRow() const;
    bool AddLinkRecord(bool RefreshList, bool UseIdentity);
    // Lists the current record as a new row (under its head page, if any).
    void listNewRecord();
    // After a write into the folder the list shows: the folder's links
    // numbered fromNo to before toNo that the list lacks, which other
    // programs added since it was read, come in, so that the list shows
    // what a new read of the folder would.
    void listRowsAddedMeanwhile(int32_t fromNo, int32_t toNo);
    // Marks the heads with pages among the rows (all when onlyKeys is empty).
    void markMultipageHeads(const Variant& FolderId, const QSet<QString>& onlyKeys);
    // Shows the current record in its row of the list, if it has one.
    void showRecordInList();

    // An id for a '?' marker: a numeric text is bound as its number.
    static Variant idValue(const Variant& id);
    // The bound list control; error 91 when the owner has not set it.
    lvPwCtl& lv() const;
    ListItem* itemAt(int index) const;
    // Probes a target off the user-interface thread while events are pumped;
    // A given share turns another computer's local path into its share form
    // first.
    static TargetProbeResult probeTarget(const QString& linkPath, const QString& computer,
                                         std::shared_ptr<const NetworkPaths> share);
    // The same in two steps, so that a page of rows' probes run back to back
    // on the worker: started, then awaited while events are pumped. One
    // dropped before the worker reaches it is not run.
    using StartedProbe = std::shared_ptr<LinkProbeJob>;
    static StartedProbe startProbe(const QString& linkPath, const QString& computer,
                                   std::shared_ptr<const NetworkPaths> share);
    static TargetProbeResult awaitProbe(const StartedProbe& probe);
    static void dropProbe(const StartedProbe& probe);
    // The error's description; with a place, also "(number)" and the place.
    static void showError(const AppError& e, const QString& place = QString());

public:
    // Fills the cells of a link row; the number column is the caller's.
    static void fillRow(ListItem* item, const Variant& name, const Variant& linkPath,
                        const Variant& dateOpen, const Variant& user, const Variant& machine);
    // Cell texts of a link row.
    static QString NumberText(const Variant& number);
    static QString DateText(const Variant& date);
    // The same texts written into out (room for kShortCellText bytes, ASCII);
    // their size, or -1 for a text that is not that short.
    static constexpr int kShortCellText = 32;
    static int NumberTextInto(const Variant& number, char* out);
    static int NumberTextInto(int64_t number, char* out);
    static int DateTextInto(const Variant& date, char* out);
    // A valid day's text so.
    static int DayTextInto(const QDate& day, char* out);
    // A link's key "L" and its id coded for the list's number index; 0 when
    // the id is no whole number (its key is then written out).
    static uint64_t LinkKeyCode(const Variant& id);
    // Adds a link's row at the end from its cells' UTF-8 texts, keyed by its
    // id, whose LinkKeyCode the caller has found already.
    static ListItem* AppendLinkRow(::ListItems& items, uint64_t key, const Variant& id,
                                   std::initializer_list<QByteArrayView> cells,
                                   const Variant& smallIcon);

private:
    static int numberTextInto(double number, char* out);
    // Counts the target checks started, so an older check sees that a newer
    // one has taken over.
    uint64_t m_checkGeneration = 0;
    // The rows of the current check: on screen, not checked yet.
    void checkShownRows();
    // A list filled anew ends the check of the rows it had.
    void endCheck() {
        ++m_checkGeneration;
        m_checkActive = false;
    }
    void followShownRows();
    bool m_checkActive = false;
    bool m_passRunning = false;
    uint64_t m_passGeneration = 0;
    bool m_shownAgain = false;
    bool m_shownCheckQueued = false;
    QSet<QString> m_checkedKeys;
    std::shared_ptr<const NetworkPaths> m_checkShare;
    // Probes the passes started and have not awaited; a new check drops them,
    // so that its own do not wait behind them.
    std::vector<StartedProbe> m_startedProbes;
    QPointer<lvPwCtl> m_followedList;
    // Expires with the object, so a check that pumped messages can tell
    // that its list went away meanwhile.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // The folder load under way; the next load takes its place.
    std::shared_ptr<int> m_folderLoad;
};
