/*
 * Finds processes by name and owner in a /proc-style folder. Scan lists the numeric entries, skips
 * ids already known to be something else and passes the others to isOffice. The results of one
 * scan feed the next, so the saving comes only from reusing the same object.
 */
#include "OfficeProcesses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

// Every this many scans each process is looked at again.
constexpr int kRecheckEvery = 30;

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The whole name must be digits: "123" passes, while "self" and "12a" do not.
bool numeric(const char* name, int64_t& value) {
    if (*name < '0' || *name > '9')
        return false;
    char* end = nullptr;
    value = std::strtoll(name, &end, 10);
    return *end == '\0';
}

} // namespace

OfficeProcesses::OfficeProcesses(QByteArray procRoot)
    : OfficeProcesses({QByteArrayLiteral("soffice.bin"), QByteArrayLiteral("soffice")},
                      std::move(procRoot)) {}

OfficeProcesses::OfficeProcesses(std::vector<QByteArray> names, QByteArray procRoot)
    : m_procRoot(std::move(procRoot)), m_names(std::move(names)), m_uid(::geteuid()) {}

bool OfficeProcesses::isOffice(int dirFd, const char* pid) const {
    struct stat st {};
    // The owner of the process's folder is the process's effective user, compared here with our
    // own. A process that ended since it was listed fails here or at the open, and counts as no
    // office.
    if (::fstatat(dirFd, pid, &st, 0) != 0 || st.st_uid != m_uid)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "%s/comm", pid);
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char name[32];
    const ssize_t n = ::read(fd, name, sizeof name - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    name[n] = '\0';
    // The kernel ends the name with a newline, which has to go before the exact comparison.
    name[std::strcspn(name, "\n")] = '\0';
    return std::find(m_names.begin(), m_names.end(), QByteArray(name)) != m_names.end();
}

bool OfficeProcesses::Scan() {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(m_procRoot.constData()));
    if (!dir) {
        m_offices.clear();
        return false;
    }
    // Scans 30, 60 and so on start with no remembered ids.
    if (++m_scans % kRecheckEvery == 0)
        m_others.clear();
    std::vector<int64_t> offices;
    std::vector<int64_t> others;
    others.reserve(m_others.size() + 64);
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        int64_t pid = 0;
        if (!numeric(entry->d_name, pid))
            continue;
        // The binary search needs the ascending order made by the sort below. Offices are not in
        // this list, so they are examined again in each scan.
        if (std::binary_search(m_others.begin(), m_others.end(), pid)) {
            others.push_back(pid);
            continue;
        }
        ++m_examined;
        (isOffice(dirFd, entry->d_name) ? offices : others).push_back(pid);
    }
    std::sort(others.begin(), others.end());
    // Replacing the list drops the ids that are gone, so an id reused after a scan has missed it
    // is examined afresh.
    m_others = std::move(others);
    m_offices = std::move(offices);
    return !m_offices.empty();
}

uint64_t OfficeProcesses::StartTime(int64_t pid, const QByteArray& procRoot) {
    if (pid <= 0)
        return 0;
    const QByteArray path = procRoot + '/' + QByteArray::number(qint64(pid)) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // The name in parentheses may hold spaces and parentheses: the fields
    // are counted from its last closing one. The start time is field 22.
    const char* field = std::strrchr(text, ')');
    if (!field)
        return 0;
    // The parenthesis closes field 2. Twenty steps from space to space reach the one before field
    // 22; a text with too few fields gives null and so 0.
    for (int i = 2; i < 22 && field; ++i)
        field = std::strchr(field + 1, ' ');
    if (!field)
        return 0;
    return std::strtoull(field + 1, nullptr, 10);
}

} // namespace office
