/*
 * Puts a SQLite file layer in front of the default one that forwards file calls but refuses writes
 * with SQLITE_FULL once a byte allowance is spent. The constructor makes it the default, so it
 * must exist before the database under test is opened. From then on xOpen gives each file the
 * kMethods table, whose functions pass the call to the base layer's file stored behind ours.
 * Allowance and refusal count live in the global gDisk, shared by all open files. Connections
 * should be closed before the destructor restores the former default.
 */
#include "FailingDiskVfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace {

// One double at a time: the file layer is process-wide.
struct DiskState {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    int64_t room = 0;
    bool unlimited = false;
    int refused = 0;
};
DiskState gDisk;

// Our file: the methods table first, as the engine expects, then the base
// layer's own file.
struct File {
    sqlite3_file head;
    // Points just past this header, where the base layer's file begins. The engine allocates
    // szOsFile bytes per file, and the constructor enlarges that number to cover both.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->inner();
}

int xClose(sqlite3_file* f) {
    return inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return inner(f)->pMethods->xRead(inner(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    if (!gDisk.unlimited) {
        // A write fits whole or is refused whole. With room 100, a write of 60 leaves 40, a second
        // 60 is refused, and a write of 40 would still pass. Overwriting old bytes costs room as
        // well, and truncating gives none back.
        if (gDisk.room < n) {
            ++gDisk.refused;
            return SQLITE_FULL;
        }
        gDisk.room -= n;
    }
    return inner(f)->pMethods->xWrite(inner(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return inner(f)->pMethods->xFetch(inner(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return inner(f)->pMethods->xUnfetch(inner(f), at, p);
}

const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the base
    // layer has opened its file.
    file->head.pMethods = nullptr;
    const int rc = gDisk.base->xOpen(gDisk.base, name, file->inner(), flags, outFlags);
    if (rc == SQLITE_OK && file->inner()->pMethods)
        file->head.pMethods = &kMethods;
    return rc;
}

} // namespace

FailingDiskVfs::FailingDiskVfs(int64_t room) : m_base(sqlite3_vfs_find(nullptr)) {
    // A non-null base doubles as the mark that a double is active.
    if (gDisk.base)
        throw std::logic_error("one failing disk at a time");
    if (!m_base || m_base->iVersion < 1)
        throw std::runtime_error("no file layer to wrap");
    gDisk = DiskState{};
    gDisk.base = m_base;
    gDisk.room = room;
    // The copy keeps the base layer's other functions and its private data, so deletes and path
    // lookups still reach the base code.
    gDisk.vfs = *m_base;
    gDisk.vfs.pNext = nullptr;
    gDisk.vfs.zName = "tallybook-failing-disk";
    gDisk.vfs.szOsFile = static_cast<int>(sizeof(File)) + m_base->szOsFile;
    gDisk.vfs.xOpen = xOpen;
    sqlite3_vfs_register(&gDisk.vfs, 1);
}

FailingDiskVfs::~FailingDiskVfs() {
    sqlite3_vfs_unregister(&gDisk.vfs);
    // Registering a known layer again with 1 only makes it the default once more.
    sqlite3_vfs_register(m_base, 1);
    gDisk.base = nullptr;
}

void FailingDiskVfs::makeRoom() {
    // Takes effect at once for files already open; the count of refused writes is kept.
    gDisk.unlimited = true;
}

int FailingDiskVfs::refusedWrites() const {
    return gDisk.refused;
}
