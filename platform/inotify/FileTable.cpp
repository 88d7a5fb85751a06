/*
 * Stores a path as a folder number and a name in a shared buffer, and finds its record through two
 * hash tables with linear probing, one keyed by folder and name, the other by device and inode.
 * Hashes are computed from the record itself, so a record must leave a table before a field its
 * hash uses changes. Removed records and folders go to free lists, while names stay as dead bytes
 * until compactNames. Both tables have the same size and one slot per live record, and grow keeps
 * them at most half full.
 */
#include "FileTable.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace fswatch {

namespace {

// Where a path's folder ends: after its last separator.
qsizetype folderEnd(const QString& path) {
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// Slots are picked by the low bits of a hash; the shift folds the high bits of the product, the
// better mixed ones, down into them.
size_t mix(uint64_t x) {
    x *= 0x9E3779B97F4A7C15ULL;
    return size_t(x ^ (x >> 29));
}

} // namespace

bool FileTable::Find(const QString& path, Entry& entry) const {
    const uint32_t index = findPath(path);
    if (index == kNone)
        return false;
    entry = entryOf(index);
    return true;
}

void FileTable::Put(const QString& path, const Entry& entry) {
    const qsizetype end = folderEnd(path);
    const QByteArray name = path.mid(end).toUtf8();
    // No file system has such a name: no file can be followed there.
    if (name.size() > UINT16_MAX)
        return;
    // Nor one on a device past the many the table can tell apart.
    const uint32_t device = deviceOf(entry.id.dev);
    if (device == kNone)
        return;
    uint32_t index = kNone;
    // Looks the folder up without addFolder, which would count one more file in it. A path that is
    // already known keeps its record and its place in m_byPath.
    if (const uint32_t folder = folderOf(path.left(end)); folder != kNone)
        index = findPath(folder, name);
    if (index != kNone) {
        // Taken out under the old identity, before the fields below change: afterwards its hash
        // would start elsewhere and the search for its slot would go astray.
        removeSlot(m_byId, index, &FileTable::idHashOf);
    } else {
        // Runs before the new record gets its folder: a rebuild indexes each record that has one,
        // and this one would then be inserted twice.
        grow();
        const uint32_t folder = addFolder(path.left(end));
        if (m_freeRecords.empty()) {
            index = uint32_t(m_records.size());
            m_records.emplace_back();
        } else {
            index = m_freeRecords.back();
            m_freeRecords.pop_back();
        }
        Record& r = m_records[index];
        r.folder = folder;
        r.name = uint32_t(m_names.size());
        r.nameSize = uint16_t(name.size());
        m_names.insert(m_names.end(), name.begin(), name.end());
        ++m_live;
        insertSlot(m_byPath, pathHashOf(index), index);
    }
    Record& r = m_records[index];
    r.ino = entry.id.ino;
    r.device = uint16_t(device);
    putHandle(index, entry.handle);
    insertSlot(m_byId, idHashOf(index), index);
}

bool FileTable::Remove(const QString& path) {
    const uint32_t index = findPath(path);
    if (index == kNone)
        return false;
    // Both slots go first, while the record still holds the folder, name and identity their hashes
    // are made from.
    removeSlot(m_byPath, index, &FileTable::pathHashOf);
    removeSlot(m_byId, index, &FileTable::idHashOf);
    Record& r = m_records[index];
    m_deadNames += r.nameSize;
    m_longHandles.erase(index);
    Folder& folder = m_folders[r.folder];
    if (--folder.files == 0) {
        m_folderIndex.erase(folder.path);
        folder.path = QString();
        m_freeFolders.push_back(r.folder);
    }
    r = Record();
    m_freeRecords.push_back(index);
    // An emptied table gives everything back, device list included. Otherwise names are copied
    // only once over 65536 bytes are dead and they outweigh the live ones: 70000 dead of 130000
    // does it, 70000 of 150000 does not.
    if (--m_live == 0) {
        Clear();
    } else if (m_deadNames > (1u << 16) && m_deadNames * 2 > m_names.size()) {
        compactNames();
    }
    return true;
}

std::vector<QString> FileTable::PathsOf(const FileId& id) const {
    std::vector<QString> out;
    const auto device = std::find(m_devices.begin(), m_devices.end(), id.dev);
    if (m_byId.empty() || device == m_devices.end())
        return out;
    const uint32_t d = uint32_t(device - m_devices.begin());
    const size_t mask = m_byId.size() - 1;
    // Walks the whole run up to an empty slot, as several paths can share one identity and other
    // records may lie between them.
    for (size_t i = idHash(d, id.ino) & mask; m_byId[i] != kNone; i = (i + 1) & mask) {
        const Record& r = m_records[m_byId[i]];
        if (r.device == d && r.ino == id.ino)
            out.push_back(pathOf(r));
    }
    return out;
}

std::vector<QString> FileTable::Inside(const QString& folder) const {
    std::vector<QString> out;
    // With the separator, "/a/b" finds the folders "/a/b/" and "/a/b/c/" but not "/a/bc/"; in
    // sorted order the matching ones follow one another.
    const QString prefix = folder + QLatin1Char('/');
    std::vector<bool> inside(m_folders.size());
    bool any = false;
    for (auto it = m_folderIndex.lower_bound(prefix);
         it != m_folderIndex.end() && it->first.startsWith(prefix); ++it)
        any = inside[it->second] = true;
    if (!any)
        return out;
    for (const Record& r : m_records)
        if (r.folder != kNone && inside[r.folder])
            out.push_back(pathOf(r));
    return out;
}

void FileTable::ForEach(const std::function<void(const QString&, const Entry&)>& visit) const {
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].folder != kNone)
            visit(pathOf(m_records[i]), entryOf(uint32_t(i)));
}

// The slot must be below SlotCount().
bool FileTable::Slot(size_t slot, QString& path, Entry& entry) const {
    if (m_records[slot].folder == kNone)
        return false;
    path = pathOf(m_records[slot]);
    entry = entryOf(uint32_t(slot));
    return true;
}

void FileTable::Clear() {
    *this = FileTable();
}

void FileTable::Compact() {
    // An eighth unused is left: the next puts would grow it back at once.
    const auto slack = [](size_t room, size_t used) { return room - used > used / 8; };
    // With 800 bytes in use, a room of 900 is kept and one of 901 is given back; dead names count
    // as unused.
    if (slack(m_names.capacity(), m_names.size() - m_deadNames))
        compactNames();
    if (slack(m_records.capacity(), m_records.size()))
        m_records.shrink_to_fit();
}

uint32_t FileTable::findPath(const QString& path) const {
    const qsizetype end = folderEnd(path);
    const uint32_t folder = folderOf(path.left(end));
    return folder == kNone ? kNone : findPath(folder, path.mid(end).toUtf8());
}

uint32_t FileTable::findPath(uint32_t folder, QByteArrayView name) const {
    if (m_byPath.empty())
        return kNone;
    const size_t mask = m_byPath.size() - 1;
    for (size_t i = pathHash(folder, name) & mask; m_byPath[i] != kNone; i = (i + 1) & mask) {
        const Record& r = m_records[m_byPath[i]];
        if (r.folder == folder && nameOf(r) == name)
            return m_byPath[i];
    }
    return kNone;
}

uint32_t FileTable::folderOf(const QString& folder) const {
    const auto it = m_folderIndex.find(folder);
    return it == m_folderIndex.end() ? kNone : it->second;
}

uint32_t FileTable::addFolder(const QString& folder) {
    uint32_t index = folderOf(folder);
    if (index == kNone) {
        if (m_freeFolders.empty()) {
            index = uint32_t(m_folders.size());
            m_folders.emplace_back();
        } else {
            index = m_freeFolders.back();
            m_freeFolders.pop_back();
        }
        m_folders[index].path = folder;
        m_folderIndex.emplace(folder, index);
    }
    ++m_folders[index].files;
    return index;
}

uint32_t FileTable::deviceOf(uint64_t dev) {
    const auto it = std::find(m_devices.begin(), m_devices.end(), dev);
    if (it != m_devices.end())
        return uint32_t(it - m_devices.begin());
    if (m_devices.size() >= kMostDevices)
        return kNone;
    // Places are not taken back before Clear, so the device number in a record stays valid as the
    // list grows.
    m_devices.push_back(dev);
    return uint32_t(m_devices.size() - 1);
}

void FileTable::putHandle(uint32_t index, const QByteArray& handle) {
    Record& r = m_records[index];
    int32_t type = 0;
    if (handle.size() >= qsizetype(sizeof type))
        std::memcpy(&type, handle.constData(), sizeof type);
    const qsizetype rest = handle.size() - qsizetype(sizeof type);
    // A handle of type 1 and eight more bytes is kept as nine, the type in one, with handleSize
    // 0x89. Sizes of this form end at 0x8B and plain ones at 0x0B, so none can be taken for
    // kLongHandle.
    if (handle.size() >= qsizetype(sizeof type) && type >= 0 && type < 256 &&
        1 + rest <= kInlineHandle) {
        r.handleSize = uint8_t(kShortType | (1 + rest));
        r.handle[0] = char(type);
        std::memcpy(r.handle + 1, handle.constData() + sizeof type, size_t(rest));
        m_longHandles.erase(index);
    } else if (handle.size() <= kInlineHandle) {
        r.handleSize = uint8_t(handle.size());
        std::memcpy(r.handle, handle.constData(), size_t(handle.size()));
        m_longHandles.erase(index);
    } else {
        r.handleSize = kLongHandle;
        m_longHandles[index] = handle;
    }
}

QByteArray FileTable::handleOf(uint32_t index) const {
    const Record& r = m_records[index];
    if (r.handleSize == kLongHandle)
        return m_longHandles.at(index);
    if (!(r.handleSize & kShortType))
        return QByteArray(r.handle, r.handleSize);
    // Read through unsigned char, so that types from 128 to 255 do not come back negative.
    const int32_t type = static_cast<unsigned char>(r.handle[0]);
    QByteArray out(reinterpret_cast<const char*>(&type), sizeof type);
    out.append(r.handle + 1, (r.handleSize & ~kShortType) - 1);
    return out;
}

QString FileTable::pathOf(const Record& r) const {
    const QByteArrayView name = nameOf(r);
    return m_folders[r.folder].path + QString::fromUtf8(name.data(), name.size());
}

FileTable::Entry FileTable::entryOf(uint32_t index) const {
    const Record& r = m_records[index];
    return {{m_devices[r.device], r.ino}, handleOf(index)};
}

QByteArrayView FileTable::nameOf(const Record& r) const {
    return QByteArrayView(m_names.data() + r.name, r.nameSize);
}

size_t FileTable::pathHash(uint32_t folder, QByteArrayView name) const {
    return mix(qHash(name, size_t(folder)) + folder);
}

size_t FileTable::idHash(uint32_t device, uint64_t ino) const {
    return mix(ino ^ (uint64_t(device) << 48));
}

size_t FileTable::pathHashOf(uint32_t index) const {
    const Record& r = m_records[index];
    return pathHash(r.folder, nameOf(r));
}

size_t FileTable::idHashOf(uint32_t index) const {
    const Record& r = m_records[index];
    return idHash(r.device, r.ino);
}

void FileTable::insertSlot(std::vector<uint32_t>& table, size_t hash, uint32_t record) {
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    // Ends because grow keeps at least half the slots empty.
    while (table[i] != kNone)
        i = (i + 1) & mask;
    table[i] = record;
}

void FileTable::removeSlot(std::vector<uint32_t>& table, uint32_t record,
                           size_t (FileTable::*hashOf)(uint32_t) const) {
    const size_t mask = table.size() - 1;
    size_t hole = (this->*hashOf)(record)&mask;
    while (table[hole] != record)
        hole = (hole + 1) & mask;
    // Later slots of the run move back into the hole unless that would put
    // them before where their hash starts.
    for (size_t j = (hole + 1) & mask; table[j] != kNone; j = (j + 1) & mask) {
        const size_t start = (this->*hashOf)(table[j]) & mask;
        // An entry stays when its start lies after the hole and not past j, counted around the end
        // of the table. With the hole at 3 and j at 4, a start of 2 moves back and a start of 4
        // stays. The second case is for a run that wrapped, such as hole 1023 and j 0.
        const bool stays = hole <= j ? (start > hole && start <= j) : (start > hole || start <= j);
        if (!stays) {
            table[hole] = table[j];
            hole = j;
        }
    }
    table[hole] = kNone;
}

void FileTable::grow() {
    // At most half full, so that runs stay short.
    if ((m_live + 1) * 2 <= m_byPath.size())
        return;
    // Starting at 1024 and doubling keeps the size a power of two, which the masks need. The 513th
    // file in 1024 slots brings 2048; as slots depend on the mask, both tables are emptied and
    // each live record is put in anew.
    const size_t size = std::max<size_t>(1024, m_byPath.size() * 2);
    m_byPath.assign(size, kNone);
    m_byId.assign(size, kNone);
    for (uint32_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].folder != kNone) {
            insertSlot(m_byPath, pathHashOf(i), i);
            insertSlot(m_byId, idHashOf(i), i);
        }
}

void FileTable::compactNames() {
    std::vector<char> names;
    names.reserve(m_names.size() - m_deadNames);
    for (Record& r : m_records)
        if (r.folder != kNone) {
            // nameOf still reads the old buffer, so the view is taken before r.name points into
            // the new one. The indexes stay valid: they hold record numbers, and the hashes use a
            // name's bytes, not its place.
            const QByteArrayView name = nameOf(r);
            r.name = uint32_t(names.size());
            names.insert(names.end(), name.begin(), name.end());
        }
    m_names = std::move(names);
    m_deadNames = 0;
}

} // namespace fswatch
