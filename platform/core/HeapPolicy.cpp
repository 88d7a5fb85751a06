#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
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

void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heap
