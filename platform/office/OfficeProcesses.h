#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace office {

// This user's running office processes, read from the process list. The
// attach poll asks every second while no office runs, so a scan looks only at
// processes it has not seen before: one that was something else is passed
// over while its id lives, and every few scans all are looked at again (a
// process may become the office by exec).
class OfficeProcesses {
public:
    explicit OfficeProcesses(QByteArray procRoot = QByteArrayLiteral("/proc"));
    // Processes of other names (their "comm" as the kernel shortens it).
    OfficeProcesses(std::vector<QByteArray> names, QByteArray procRoot);

    // Reads the list again; true while an office process of this user runs.
    bool Scan();
    const std::vector<int64_t>& Offices() const { return m_offices; }
    // Processes whose name and owner were read by the scans so far.
    int64_t Examined() const { return m_examined; }

    // When the process started, in clock ticks since boot; 0 when it does
    // not run. With its id it names one run of a program.
    static uint64_t StartTime(int64_t pid, const QByteArray& procRoot = QByteArrayLiteral("/proc"));

private:
    bool isOffice(int dirFd, const char* pid) const;

    QByteArray m_procRoot;
    std::vector<QByteArray> m_names;
    unsigned m_uid;
    std::vector<int64_t> m_offices;
    // Ids seen last time that are no office of this user, ascending.
    std::vector<int64_t> m_others;
    int m_scans = 0;
    int64_t m_examined = 0;
};

} // namespace office
