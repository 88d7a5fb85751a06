// The scan entries: the scan window and the quick-scan dialog opened for a
// folder, and the filing of a scanned file as a new link.

#include "F_MAIN.h"

#include "ProgramConstants.h"

#include "app/docmodel/LINK.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_DlgFastScan.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/f_Scan2.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <functional>

namespace {

const char* const kIniSection = "DocumentScan";
const char* const kIniWaitKey = "WaitTempFile";
const char* const kIniWaitDefault = "100";

// The folder's scan directory. Without one the user is told where one is
// set and, when showCard is given, offered the folder's card; a directory
// set there is taken at once. Empty when there is none.
Variant scanDirectoryOrSay(const Variant& folder, const std::function<void()>& showCard) {
    const Variant directory = GetFolderScanDirectory(folder);
    if (!directory.isEmptyOrNull())
        return directory;
    const QString text =
        LangText(29) + QStringLiteral("\n\nSet the folder for scanned images under \"Scan To:\" in "
                                      "the Folder Card, or a default one in Options > Scanning.");
    if (!showCard) {
        MsgBox(text, vbExclamation);
        return {};
    }
    if (MsgBox(text + QStringLiteral("\n\nOpen the Folder Card now?"), vbYesNo | vbExclamation) !=
        vbYes)
        return {};
    showCard();
    return GetFolderScanDirectory(folder);
}

// The scan directory of the folder, the hand-over target and a free
// numbered name, checked; false (said why) ends the entry.
bool prepareNumberedScan(const Variant& folder, const std::function<void()>& showCard) {
    const Variant directory = scanDirectoryOrSay(folder, showCard);
    if (directory.isEmptyOrNull())
        return false;
    gScanLink = LINK{};
    gScanLink.FOLDER_ID = folder;
    gScanLink.path = directory;
    // The numbering puts its dot into this copy.
    QString extension = GetScanFileExtension();
    const QString name = NzString(MakeNumberedFileName(extension, directory));
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Please input valid file name for scan target file"), vbExclamation);
        return false;
    }
    if (!CheckScanTargetPath(directory, Variant(name)))
        return false;
    gScanState = 1;
    gScanFileName = name;
    gScanLink.path = directory;
    return true;
}

// The wait before the copy, in milliseconds; a missing or empty key is
// written with its default.
int scanCopyWaitMs() {
    const Variant text(gIniFile().GetIniString(QString::fromLatin1(kIniSection),
                                               QString::fromLatin1(kIniWaitKey),
                                               QString::fromLatin1(kIniWaitDefault)));
    if (!text.isNumeric())
        return QString::fromLatin1(kIniWaitDefault).toInt();
    return static_cast<int>(std::clamp(std::nearbyint(text.toDouble()), 0.0, 60000.0));
}

// Copies through a temporary file beside the target, so that the target is
// either the whole scan or what it was before.
void copyScannedFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(53, QStringLiteral("File not found"), QStringLiteral("AddScannedImage"));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(75, QStringLiteral("Path/File access error"),
                       QStringLiteral("AddScannedImage"));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size())
            break;
    }
    if (in.error() != QFileDevice::NoError || !out.commit())
        throw AppError(75, QStringLiteral("Path/File access error"),
                       QStringLiteral("AddScannedImage"));
}

} // namespace

void F_MAIN::addScanCommands() {
    m_commands.insert(QStringLiteral("Mbt_SCAN_IMG"), [this] { ScanSingleImageWithInterface(); });
    m_commands.insert(QStringLiteral("Mbt_ScanBuffer"), [this] { ScanToImagesBuffer(); });
}

void F_MAIN::ScanSingleImageWithInterface() {
    try {
        // The proposed name takes the stored format's extension.
        LoadScanImageFormat();
        const NodePtr node = TV_FOLDERS->SelectedItem();
        auto folder = static_cast<int32_t>(node ? NzDouble(NodeFolderId(node)) : 0);
        // The card is offered for the folder the user selected, not for the
        // watch folder taken in its place.
        const auto showCard = folderCardOffer(folder);
        if (folder == 0) {
            // Cancel ends here: a scan filed under no folder would be seen
            // by nobody.
            if (MsgBox(QStringLiteral("No Tallybook Folder selected, default folder will be used"),
                       vbOKCancel | vbExclamation) != vbOK)
                return;
            if (gWatchFolderId == 0) {
                MsgBox(QStringLiteral("Please select Tallybook folder"), vbExclamation);
                return;
            }
            folder = gWatchFolderId;
        }
        if (!prepareNumberedScan(Variant(folder), showCard))
            return;
        // An open window comes forward and keeps what it shows.
        if (m_scanWindow && !IsUnloaded(m_scanWindow)) {
            m_scanWindow->raise();
            m_scanWindow->activateWindow();
            return;
        }
        ScanWindowHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            return AddScannedImage(Variant(tempFile), link);
        };
        host.restrictExplorer = gRestrictExplorer;
        host.stopMultiScanAfterEachPage = gStopMultiScanAfterEachPage;
        m_scanWindow = new F_SCAN(std::move(host), this);
        m_scanWindow->show();
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void F_MAIN::RaiseScanCard() {
    try {
        const NodePtr node = TV_FOLDERS->SelectedItem();
        const auto folder = static_cast<int32_t>(node ? NzDouble(NodeFolderId(node)) : 0);
        const Variant directory = scanDirectoryOrSay(Variant(folder), folderCardOffer(folder));
        if (directory.isEmptyOrNull())
            return;
        gScanLink = LINK{};
        gScanLink.FOLDER_ID = Variant(folder);
        gScanLink.path = directory;
        // One dialog: an open one comes forward, keeps its boxes and scans
        // into the new target.
        if (F_DlgFastScan* shown = F_DlgFastScan::Shown()) {
            shown->raise();
            shown->activateWindow();
            return;
        }
        FastScanHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            return AddScannedImage(Variant(tempFile), link);
        };
        host.MainFolderTree = [this] { return TV_FOLDERS; };
        host.stopMultiScanAfterEachPage = gStopMultiScanAfterEachPage;
        (new F_DlgFastScan(std::move(host), this))->show();
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void F_MAIN::ScanToImagesBuffer() {
    try {
        // The current format, not the stored one: an open window keeps
        // scanning bitmaps.
        const NodePtr node = TV_FOLDERS->SelectedItem();
        const auto folder = static_cast<int32_t>(node ? NzDouble(NodeFolderId(node)) : 0);
        if (!prepareNumberedScan(Variant(folder), folderCardOffer(folder)))
            return;
        // An open window keeps its pages and reads the new target when it files.
        if (m_scanBufferWindow && !IsUnloaded(m_scanBufferWindow)) {
            m_scanBufferWindow->show();
            m_scanBufferWindow->raise();
            m_scanBufferWindow->activateWindow();
            return;
        }
        ScanBufferHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            return AddScannedImage(Variant(tempFile), link);
        };
        m_scanBufferWindow = new f_Scan2(std::move(host), this);
        m_scanBufferWindow->show();
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

bool F_MAIN::AddScannedImage(const Variant& TempFile, const LINK& O_LINK) {
    int waitMs = 0;
    try {
        waitMs = scanCopyWaitMs();
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
    if (TempFile.isEmptyOrNull() || NzString(TempFile).isEmpty())
        return false;
    if (O_LINK.FOLDER_ID.isEmptyOrNull() || IsBlankString(O_LINK.FOLDER_ID)) {
        MsgBox(LangText(31), vbExclamation);
        return false;
    }
    const QString tempFile = NzString(TempFile);
    const QString target = NzString(O_LINK.path);
    // The file is put in place first: the link stored after it keeps the
    // identity of the scan, which the watcher follows from then on.
    const bool replaces = QFileInfo::exists(target);
    bool copied = false;
    bool linked = false;
    try {
        QThread::msleep(static_cast<unsigned long>(waitMs));
        copyScannedFile(tempFile, target);
        copied = true;
        cLinkList& links = O_LinkList();
        links.ClearFields();
        links.FOLDER_ID = O_LINK.FOLDER_ID;
        links.HeadPage = ScanHeadPage.isEmpty() ? Variant() : ListItemKeyToId(ScanHeadPage);
        links.path = O_LINK.path;
        links.Name = Variant(GetFileBaseName(O_LINK.path));
        links.No = Variant(links.MaxNO() + 1);
        links.DATE_OPEN = Variant::now();
        links.User = Variant(gUserName);
        links.SysUser = gWindowsUserName;
        links.MACHINE = GetMachineName();
        links.IsShared = Variant(int16_t(0));
        if (!links.Add(true)) {
            // Said why; a scan no link names is not left behind.
            if (!replaces)
                QFile::remove(target);
            return false;
        }
        linked = true;
        ScanHeadPage.clear();
        links.ShowLinkCard(this);
        return true;
    } catch (const AppError& e) {
        if (copied && !linked && !replaces)
            QFile::remove(target);
        MsgBox(QStringLiteral("Error saving scanned image\r\nError Number %1\r\n%2\r\nCopy file %3 "
                              "to location %4")
                   .arg(QString::number(e.Number()), e.Description(), tempFile, target),
               vbOKOnly);
        return false;
    }
}

std::function<void()> F_MAIN::folderCardOffer(int32_t folder) {
    if (folder == 0)
        return {};
    return [this] { ShowFolderCard(); };
}

F_SCAN* F_MAIN::ScanWindow() const {
    return m_scanWindow;
}

f_Scan2* F_MAIN::ScanBufferWindow() const {
    return m_scanBufferWindow;
}
