#pragma once

#include <cstdint>

struct sqlite3_vfs;

// A disk that fills up, for machines where the test cannot mount a small
// file system of its own: while it lives, the embedded engine opens its files
// through it (it is the default file layer), and once `room` bytes have been
// written every further write fails as a full disk does. The files themselves
// stay on the real disk.
class FailingDiskVfs {
public:
    explicit FailingDiskVfs(int64_t room);
    ~FailingDiskVfs();
    FailingDiskVfs(const FailingDiskVfs&) = delete;
    FailingDiskVfs& operator=(const FailingDiskVfs&) = delete;

    // Writes go through again, however many.
    void makeRoom();
    // Writes refused so far.
    int refusedWrites() const;

private:
    sqlite3_vfs* m_base;
};
