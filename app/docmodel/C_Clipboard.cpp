/*
 * Puts the files of selected rows on the desktop clipboard in two list formats plus a private
 * mark, and reads either list back. CopyFiles appends to ShadeItems while it builds the data;
 * LoadClipboardItems later looks names up there by path, but only while the mark on the clipboard
 * equals m_copyMark. CopyFiles does not empty ShadeItems first, so entries of earlier copies
 * remain until ClearShadeItems is called.
 */
#include "C_Clipboard.h"

#include "lvPwCtl.h"

#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ListItem.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

// The file managers' own list of copied files: the operation, then one
// address a line.
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kUriList = QStringLiteral("text/uri-list");
// The program's own mark on the data of its copy.
const QString kOwnCopy = QStringLiteral("application/x-tallybook-copy");

// The local files among the addresses; false when there are addresses but
// none is a file (a browser's copied link is no file list).
bool localFiles(const QList<QUrl>& urls, QStringList* files) {
    // Mixed lists keep only their files: a web address beside one local file gives true with that
    // file. An empty list also gives true, with no files.
    files->clear();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            *files << url.toLocalFile();
    return urls.isEmpty() || !files->isEmpty();
}

// The files of the clipboard's file list; false when it holds no list.
bool clipboardFiles(QStringList* files) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // The standard list wins when both formats are present; the file managers' own one is read
    // only in its absence.
    if (data->hasFormat(kUriList))
        return localFiles(data->urls(), files);
    if (data->hasFormat(kGnomeFiles)) {
        QList<QUrl> urls;
        // For "copy" followed by two file addresses on lines of their own, the loop starts at 1
        // and yields two; blank lines are skipped.
        const QList<QByteArray> lines = data->data(kGnomeFiles).split('\n');
        // The first line is "copy" or "cut".
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                urls << QUrl::fromEncoded(lines[i].trimmed());
        return localFiles(urls, files);
    }
    return false;
}

} // namespace

void C_Clipboard::AddShadeItem(const C_linkItem& item) {
    ShadeItems.push_back(item);
}

void C_Clipboard::ClearShadeItems() {
    ShadeItems.clear();
}

QString C_Clipboard::pathAt(const std::vector<C_linkItem>& items, int index) {
    if (index < 1 || index > static_cast<int>(items.size()))
        return QString();
    return NzString(items[size_t(index - 1)].LinkPath);
}

QString C_Clipboard::nameAt(const std::vector<C_linkItem>& items, int index) {
    if (index < 1 || index > static_cast<int>(items.size()))
        return QString();
    return NzString(items[size_t(index - 1)].LinkName);
}

QString C_Clipboard::ShadeItemPath(int index) const {
    return pathAt(ShadeItems, index);
}

QString C_Clipboard::ShadeItemName(int index) const {
    return nameAt(ShadeItems, index);
}

QString C_Clipboard::ShadeNameByPath(const QString& path) const {
    // CopyFiles appends, so searching from the end lets the latest copy name the file when the
    // same path was shaded twice.
    for (auto it = ShadeItems.rbegin(); it != ShadeItems.rend(); ++it)
        if (NzString(it->LinkPath) == path)
            return NzString(it->LinkName);
    return QString();
}

void C_Clipboard::ClearClipboardItems() {
    ClipbItems.clear();
}

QString C_Clipboard::ClipbItemPath(int index) const {
    return pathAt(ClipbItems, index);
}

QString C_Clipboard::ClipbItemName(int index) const {
    return nameAt(ClipbItems, index);
}

QString C_Clipboard::GetNullCharSpace(int n) {
    return QString(qMax(n, 0), QChar(0));
}

void C_Clipboard::CopyFiles(WId /*hWnd*/, lvPwCtl& list, int16_t pathColumn,
                            int16_t machineColumn) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    try {
        QList<QUrl> urls;
        const int n = list.ListItems().Count();
        for (int i = 1; i <= n; ++i) {
            ListItem* row = list.ListItems().Item(Variant(static_cast<int32_t>(i)));
            if (!row->Selected())
                continue;
            const QString path =
                ToNetworkPath(row->SubItems(pathColumn), row->SubItems(machineColumn));
            // The converted path is tested, so another computer's file is looked for through its
            // share, not on the local drive.
            if (!FileExists(path))
                continue;
            C_linkItem shade;
            shade.LinkName = Variant(row->Text());
            shade.LinkPath = Variant(path);
            AddShadeItem(shade);
            urls << QUrl::fromLocalFile(path);
        }
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        // The operation comes first and each address follows a line break, so the text ends
        // without one.
        QByteArray copied("copy");
        for (const QUrl& url : urls)
            copied += '\n' + url.toEncoded();
        data->setData(kGnomeFiles, copied);
        // The counter is shared by all instances and the process id tells running programs apart,
        // giving marks such as 4711.1 and then 4711.2.
        static quint64 copies = 0;
        m_copyMark = QByteArray::number(QCoreApplication::applicationPid()) + '.' +
                     QByteArray::number(++copies);
        data->setData(kOwnCopy, m_copyMark);
        // The clipboard takes ownership of the data, hence the release.
        clipboard->setMimeData(data.release());
    } catch (const AppError& e) {
        // Shade items added before the error stay in the list.
        clipboard->clear();
        MsgBoxError(e);
    }
}

int32_t C_Clipboard::CountWinClipboard(WId /*hWnd*/) const {
    QStringList files;
    if (!clipboardFiles(&files))
        return 0;
    return static_cast<int32_t>(files.size());
}

void C_Clipboard::LoadClipboardItems(WId /*hWnd*/) {
    QStringList files;
    if (!clipboardFiles(&files))
        return;
    ClearClipboardItems();
    // Another program's copy may hold the same paths, so names are looked up only for the own copy
    // and left empty otherwise.
    const bool own = HoldsOwnCopy();
    for (const QString& file : files) {
        C_linkItem item;
        item.LinkPath = Variant(file);
        item.LinkName = Variant(own ? ShadeNameByPath(file) : QString());
        ClipbItems.push_back(item);
    }
}

// The empty-mark test keeps an object that has copied nothing yet from claiming foreign data.
bool C_Clipboard::HoldsOwnCopy() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && !m_copyMark.isEmpty() && data->hasFormat(kOwnCopy) &&
           data->data(kOwnCopy) == m_copyMark;
}
