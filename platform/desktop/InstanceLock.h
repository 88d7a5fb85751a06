#pragma once

#include <QString>

#include <memory>

namespace desktop {

// An exclusive lock on a file, held for as long as the object lives. Two
// programs on one home find each other through it whatever else differs
// between their environments (a runtime folder, a display). The lock goes
// with the process, so a crash leaves nothing to clear up.
class InstanceLock {
public:
    enum class Result { Taken, InUse, Failed };

    // Takes the lock on `path` (made 0600 when missing) without waiting.
    // InUse when another holder has it; Failed, with `error`, when the file
    // cannot be opened or locked at all.
    static std::unique_ptr<InstanceLock> Take(const QString& path, Result* result,
                                              QString* error = nullptr);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace desktop
