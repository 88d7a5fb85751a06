/*
 * Reads one folder into an array, groups sub-folders before files, and writes the result to a list
 * view or a worksheet. Both outputs start with readSorted, which leaves the folder path in
 * m_folder and the entries in m_entries from slot 1 on; slot 0 is an empty placeholder, so loops
 * begin at 1. Filling a list view also adds file pictures to IconList, under the extension or, for
 * kinds with a picture of their own, under a longer key built from the file's name.
 */
#include "C_FileList.h"

#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/integration/C_Excell.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ui/ImageList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// These words tag the rows, and "DIR" is also the picture key for folders. F_FILE_DLG compares the
// tags with its own copies of the words, so both places must change together.
const QString kDir = QStringLiteral("DIR");
const QString kFile = QStringLiteral("FILE");

// Upper-cased names in character order, a name before any name it begins.
bool upperLess(const QString& a, const QString& b) {
    return a.toUpper() < b.toUpper();
}

} // namespace

// Case counts here, so FindMinStr passes upper-cased names. "AB" before "ABC" and "ABC" before
// "AB" both give true, so this is no strict order and cannot serve as the comparison of a standard
// sort.
bool C_FileList::IsRightStrSort(const QString& Str1, const QString& Str2) {
    const qsizetype n = std::min(Str1.size(), Str2.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (Str1[i] != Str2[i])
            return Str1[i].unicode() < Str2[i].unicode();
    }
    return true;
}

void C_FileList::LoadArray(const QString& pattern) {
    // Starting again from the placeholder alone means that the early return below leaves an empty
    // listing, not the former folder's entries.
    m_entries.assign(1, FileListEntry{});
    QString folder = pattern;
    if (folder.endsWith(QStringLiteral("*.*")))
        folder.chop(3);
    const QFileInfo dirInfo(folder);
    if (folder.isEmpty() || !dirInfo.isDir() || !dirInfo.isReadable())
        return;
    const QDir dir(folder);
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        FileListEntry e;
        e.Name = info.fileName();
        if (const qsizetype nul = e.Name.indexOf(QChar(0)); nul >= 0)
            e.Name.truncate(nul);
        // isDir follows symbolic links, so a link to a folder is listed as a folder.
        e.Kind = info.isDir() ? 2 : 1;
        e.Size = info.isDir() ? 0.0 : static_cast<double>(info.size());
        m_entries.push_back(e);
    }
    // The file system hands entries out in its own order (hash order on
    // ext4); taking them by name makes every listing of a folder the same.
    std::stable_sort(m_entries.begin() + 1, m_entries.end(),
                     [](const FileListEntry& a, const FileListEntry& b) {
                         // Names that differ only in case tie when upper-cased; the exact names
                         // then decide, so "A.txt" comes before "a.txt" on each run.
                         const QString ua = a.Name.toUpper(), ub = b.Name.toUpper();
                         return ua != ub ? ua < ub : a.Name < b.Name;
                     });
}

int C_FileList::FindMinStr(int16_t ItmKind) const {
    int best = -1;
    QString bestUpper;
    for (int i = 1; i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[size_t(i)].Kind != ItmKind)
            continue;
        const QString upper = m_entries[size_t(i)].Name.toUpper();
        // Equal names also pass IsRightStrSort, so the entry found first keeps its place among
        // them.
        if (best < 0 || !IsRightStrSort(bestUpper, upper)) {
            best = i;
            bestUpper = upper;
        }
    }
    return best;
}

// Groups the entries by kind with each kind in name order. Entries already in order are only
// partitioned; otherwise FindMinStr picks them one at a time.
void C_FileList::SortFileArray() {
    // When each kind is already in name order (as LoadArray leaves it) the
    // selection below keeps that order, so grouping by kind gives the same
    // result without its square cost.
    auto inOrder = [this](int16_t kind) {
        // Each entry is compared with the previous one of its own kind; entries of the other kind
        // in between do not matter.
        const FileListEntry* previous = nullptr;
        for (size_t i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].Kind != kind)
                continue;
            if (previous && upperLess(m_entries[i].Name, previous->Name))
                return false;
            previous = &m_entries[i];
        }
        return true;
    };
    if (inOrder(2) && inOrder(1)) {
        // The partition must be stable to keep the name order: files a and c mixed with folders b
        // and d, read as a, b, c, d, become b, d, a, c. Slot 0 stays outside the range.
        std::stable_partition(m_entries.begin() + 1, m_entries.end(),
                              [](const FileListEntry& e) { return e.Kind == 2; });
        return;
    }
    std::vector<FileListEntry> sorted{FileListEntry{}};
    sorted.reserve(m_entries.size());
    for (int16_t kind : {int16_t(2), int16_t(1)}) {
        for (int pos = FindMinStr(kind); pos >= 0; pos = FindMinStr(kind)) {
            sorted.push_back(m_entries[size_t(pos)]);
            // Kind 0 hides the entry from the next FindMinStr call; without it the same position
            // would come back and the loop would not end.
            m_entries[size_t(pos)].Kind = 0;
        }
    }
    m_entries = std::move(sorted);
}

void C_FileList::readSorted(const QString& DirPath) {
    // LoadToListView later joins m_folder and a name directly, so the separator has to be part of
    // it.
    m_folder = AddBackslash(Variant(DirPath));
    LoadArray(m_folder + QStringLiteral("*.*"));
    SortFileArray();
}

void C_FileList::RemovePerFileIcons() {
    if (!IconList)
        return;
    // Short keys such as "DIR", "TXT" and "---" stay cached from folder to folder. Per-file keys
    // hold only the file's name, not its folder, so a kept picture could show up on a file of the
    // same name elsewhere. Extensions of five or more characters go too and are fetched again when
    // needed.
    for (const QString& key : IconList->Keys())
        if (key.size() >= 5)
            IconList->Remove(key);
}

// The keys are upper-cased for the comparison but ext is not, so the caller must pass it in upper
// case.
bool C_FileList::HasIconKey(const QString& ext) const {
    if (!IconList)
        return false;
    const QStringList keys = IconList->Keys();
    return std::any_of(keys.begin(), keys.end(),
                       [&](const QString& key) { return key.toUpper() == ext; });
}

// Case counts here, unlike in HasIconKey, so per-file keys that differ only in case stay apart.
bool C_FileList::HasExactIconKey(const QString& key) const {
    return IconList && IconList->Keys().contains(key);
}

bool C_FileList::IsPerFileIconType(const QString& ext) {
    // Programs, icons, cursors and shortcuts (links and desktop entries here)
    // each carry their own picture.
    static const QStringList kinds{QStringLiteral("EXE"), QStringLiteral("ICO"),
                                   QStringLiteral("CUR"), QStringLiteral("LNK"),
                                   QStringLiteral("DESKTOP")};
    return kinds.contains(ext);
}

bool C_FileList::AddFileIcon(const QString& path, const QString& ext, const QString& key) {
    if (!IconList || ext.isEmpty() || HasExactIconKey(key))
        return false;
    const QPixmap picture = GetFileSmallIcon(path);
    // A missing picture is not remembered, so the next file with this key asks for it again.
    if (picture.isNull())
        return false;
    IconList->Add(QIcon(picture), key);
    return true;
}

// Returns the key of the picture for a file, adding the picture to IconList on first use; an empty
// result means the row gets none.
QString C_FileList::iconFor(const QString& path, const QString& name) {
    // The extension is read from the entry's name: a dot in a folder name
    // ("my.docs/readme") is no extension of the files inside.
    QString ext = ExtractFileExtension(Variant(name)).toString().toUpper();
    const QString baseExt = GetFileBaseName(Variant(name)) + ext;
    // Files without an extension share one picture under "---".
    if (ext.isEmpty() && !baseExt.isEmpty())
        ext = QStringLiteral("---");
    if (HasIconKey(ext))
        return ext;
    if (IsPerFileIconType(ext)) {
        // The extension ends up in the key twice: base name "setup" with "EXE" gives
        // "setupEXEEXE". Even with an empty base name the key has at least six characters, which
        // is long enough for RemovePerFileIcons to find it.
        const QString key = baseExt + ext;
        if (HasExactIconKey(key) || AddFileIcon(path, ext, key))
            return key;
        return {};
    }
    // HasIconKey has already ruled out an existing key, so false here means that no picture could
    // be added.
    return AddFileIcon(path, ext, ext) ? ext : QString();
}

void C_FileList::LoadToListView(ListViewCtl& view, const QString& DirPath) {
    view.ListItems().Clear();
    // The view must not paint from the image list while it changes.
    view.setSmallIcons(nullptr);
    RemovePerFileIcons();
    view.setSmallIcons(IconList);
    readSorted(DirPath);
    for (int16_t kind : {int16_t(2), int16_t(1)}) {
        for (size_t i = 1; i < m_entries.size(); ++i) {
            const FileListEntry& e = m_entries[i];
            if (e.Kind != kind)
                continue;
            ListItem* item = view.ListItems().Add(Variant(), Variant(), e.Name);
            item->setTag(Variant(kind == 2 ? kDir : kFile));
            const QString icon = kind == 2 ? kDir : iconFor(m_folder + e.Name, e.Name);
            if (!icon.isEmpty())
                item->setSmallIcon(Variant(icon));
        }
    }
}

void C_FileList::ExportToExcell(WId /*hWnd*/, const QString& DirPath) {
    readSorted(DirPath);
    C_Excell xl;
    // The entries have been read by now, but nothing is written when the worksheet cannot be
    // opened.
    if (!xl.OpenExcelFile(QStringLiteral("File List"), 2))
        return;
    xl.StoreExcelRow(
        {Variant(QStringLiteral("The file listing report for directory: ") + DirPath)});
    xl.StoreExcelRow({Variant(QStringLiteral("No")), Variant(QStringLiteral("Kind")),
                      Variant(QStringLiteral("Name")), Variant(QStringLiteral("file size"))});
    // The title was stored first and the headings second, hence row 2, with one cell for each of
    // the four headings.
    xl.CreateBorderHeader(QStringLiteral("A2"), QStringLiteral("D2"), 16744576);
    xl.SetColor(QStringLiteral("A1"), QStringLiteral("A1"), 39423);
    for (int16_t kind : {int16_t(2), int16_t(1)}) {
        for (size_t i = 1; i < m_entries.size(); ++i) {
            const FileListEntry& e = m_entries[i];
            if (e.Kind != kind)
                continue;
            // The number is the entry's position in the sorted array, so it runs on from folders
            // to files: after two folders the first file is number 3.
            xl.StoreExcelRow({Variant(static_cast<int32_t>(i)),
                              Variant(kind == 2 ? QStringLiteral("Dir") : QStringLiteral("File")),
                              Variant(e.Name), Variant(static_cast<int64_t>(e.Size))});
        }
    }
    xl.WrapText(QStringLiteral("A1"), QStringLiteral("A1"));
    xl.SetColumnAlignment(1, -4131);
    // Column 1 also holds the long title, which is wrapped in A1, so it gets a fixed width while
    // the others are fitted once their rows are in.
    xl.SetColumnWidth(1, 5);
    xl.AutoFitColumns(2);
    xl.AutoFitColumns(3);
    xl.AutoFitColumns(4);
    xl.MakeVisible();
}
