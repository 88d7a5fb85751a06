#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class ImageList;
class ListViewCtl;

// One entry of a folder listing.
struct FileListEntry {
    QString Name;
    int16_t Kind = 0; // 2 sub-folder, 1 file, 0 already taken by the sort
    double Size = 0;  // bytes (all 64 bits); 0 for a folder
};

// Lists one folder: sub-folders first, then files, each group by name with
// letter case ignored. Fills a list view (with cached file icons) or writes
// the listing to a new worksheet.
class C_FileList {
public:
    // Where icons are found and cached; the owner supplies "DIR". Not owned.
    ImageList* IconList = nullptr;

    void LoadToListView(ListViewCtl& view, const QString& DirPath);
    // The window handle is not used.
    void ExportToExcell(WId hWnd, const QString& DirPath);

    // Reads the entries of the folder that a pattern ("<folder>/*.*") names,
    // hidden ones included; a folder that cannot be read gives none.
    void LoadArray(const QString& pattern);
    void SortFileArray();
    // The position (1-based) of the entry of that kind that sorts first among
    // those not yet taken; -1 when none is left.
    int FindMinStr(int16_t ItmKind) const;
    // Whether Str1 may stand before Str2: the first differing character
    // decides; a text that begins the other never displaces it.
    static bool IsRightStrSort(const QString& Str1, const QString& Str2);

    // The entries at positions 1 to n (slot 0 stays empty).
    const std::vector<FileListEntry>& Entries() const { return m_entries; }
    int EntryCount() const { return static_cast<int>(m_entries.size()) - 1; }

private:
    void readSorted(const QString& DirPath);
    void RemovePerFileIcons();
    bool HasIconKey(const QString& ext) const;
    bool HasExactIconKey(const QString& key) const;
    static bool IsPerFileIconType(const QString& ext);
    bool AddFileIcon(const QString& path, const QString& ext, const QString& key);
    QString iconFor(const QString& path, const QString& name);

    std::vector<FileListEntry> m_entries{FileListEntry{}};
    QString m_folder;
};
