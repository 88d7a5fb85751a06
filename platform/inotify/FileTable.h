#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace fswatch {

// Files by path and by identity, held flat for a million of them: each
// folder's path once, each file as a fixed record (folder, name in a shared
// buffer, device, inode, handle) and two open-addressed indexes of record
// numbers. No heap node or string is kept per file.
class FileTable {
public:
    struct Entry {
        FileId id;
        QByteArray handle;
    };

    size_t Size() const { return m_live; }
    bool Empty() const { return m_live == 0; }
    bool Contains(const QString& path) const { return findPath(path) != kNone; }
    // The entry at path; false when there is none.
    bool Find(const QString& path, Entry& entry) const;
    // Sets the entry of path, replacing one it had.
    void Put(const QString& path, const Entry& entry);
    bool Remove(const QString& path);
    // The paths of that identity.
    std::vector<QString> PathsOf(const FileId& id) const;
    // The paths inside folder, at any depth.
    std::vector<QString> Inside(const QString& folder) const;
    // Each path with its entry; the table is not changed meanwhile.
    void ForEach(const std::function<void(const QString&, const Entry&)>& visit) const;
    // The records by their slot, for a read in slices of a table that does
    // not change: false for a free slot.
    size_t SlotCount() const { return m_records.size(); }
    bool Slot(size_t slot, QString& path, Entry& entry) const;
    void Clear();
    // Gives back the room growth left unused: a table filled by a big read
    // holds up to twice its names and records until then.
    void Compact();

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Handles of the common file systems fit (ext4's: a type and eight
    // bytes); longer ones are kept aside. A handle's type, four bytes, is
    // kept in one where it is below 256, as the system's types are.
    static constexpr int kInlineHandle = 11;
    static constexpr uint8_t kLongHandle = UINT8_MAX;
    static constexpr uint8_t kShortType = 0x80;
    // A device's place in m_devices.
    static constexpr size_t kMostDevices = UINT16_MAX;
    struct Record {
        uint64_t ino = 0;
        // The folder, or kNone for a free record.
        uint32_t folder = kNone;
        uint32_t name = 0;
        uint16_t nameSize = 0;
        uint16_t device = 0;
        // The bytes in handle, with kShortType when its type is in one; or
        // kLongHandle.
        uint8_t handleSize = 0;
        char handle[kInlineHandle] = {};
    };
    static_assert(sizeof(Record) == 32, "a million files are followed");
    struct Folder {
        // With its final separator.
        QString path;
        uint32_t files = 0;
    };

    uint32_t findPath(const QString& path) const;
    uint32_t findPath(uint32_t folder, QByteArrayView name) const;
    uint32_t folderOf(const QString& folder) const;
    uint32_t addFolder(const QString& folder);
    // The device's place, added when new; kNone past kMostDevices.
    uint32_t deviceOf(uint64_t dev);
    // Keeps the handle in the record, or aside when it does not fit.
    void putHandle(uint32_t index, const QByteArray& handle);
    QByteArray handleOf(uint32_t index) const;
    QString pathOf(const Record& r) const;
    Entry entryOf(uint32_t index) const;
    QByteArrayView nameOf(const Record& r) const;
    size_t pathHash(uint32_t folder, QByteArrayView name) const;
    size_t idHash(uint32_t device, uint64_t ino) const;
    size_t pathHashOf(uint32_t index) const;
    size_t idHashOf(uint32_t index) const;
    void insertSlot(std::vector<uint32_t>& table, size_t hash, uint32_t record);
    void removeSlot(std::vector<uint32_t>& table, uint32_t record,
                    size_t (FileTable::*hashOf)(uint32_t) const);
    void grow();
    void compactNames();

    std::vector<Record> m_records;
    std::vector<uint32_t> m_freeRecords;
    size_t m_live = 0;
    std::vector<char> m_names;
    size_t m_deadNames = 0;
    std::unordered_map<uint32_t, QByteArray> m_longHandles;
    std::vector<Folder> m_folders;
    std::vector<uint32_t> m_freeFolders;
    // In order, so that the folders inside one are found together.
    std::map<QString, uint32_t> m_folderIndex;
    std::vector<uint64_t> m_devices;
    // Record numbers by path and by identity; kNone marks an empty slot.
    std::vector<uint32_t> m_byPath;
    std::vector<uint32_t> m_byId;
};

} // namespace fswatch
