#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#endif

namespace heap {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // Fixing the bound turns off its adjustment.
    constexpr int kLargeBlock = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void KeepFreedTopForReuse() {
#if defined(__GLIBC__)
    constexpr int kKeptTop = 4 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
#endif
}

void StartWithLargePages(char* argv[]) {
#if defined(__GLIBC__)
    constexpr const char* kTunables = "GLIBC_TUNABLES";
    constexpr const char* kChoice = "glibc.malloc.hugetlb=1";
    // Set by the first start alone: the second knows the choice is its own.
    constexpr const char* kStartedAgain = "TALLYBOOK_LARGE_PAGES_START";
    if (std::getenv(kStartedAgain)) {
        const char* tunables = std::getenv(kTunables);
        if (tunables && std::strcmp(tunables, kChoice) == 0)
            unsetenv(kTunables);
        unsetenv(kStartedAgain);
        return;
    }
    if (std::getenv(kTunables) || !argv || !argv[0])
        return;
    setenv(kTunables, kChoice, 1);
    setenv(kStartedAgain, "1", 1);
    execv("/proc/self/exe", argv);
    // Not started again: the program goes on in small pages.
    unsetenv(kTunables);
    unsetenv(kStartedAgain);
#else
    (void)argv;
#endif
}

void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heap
