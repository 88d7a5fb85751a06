// Starts as the program does, then prints what its allocator was started
// with and what a program it starts would inherit:
//   started <the GLIBC_TUNABLES of this image's first environment, or "-">
//   inherited <GLIBC_TUNABLES now, or "-"> <TALLYBOOK_LARGE_PAGES_START now, or "-">
#include "platform/core/HeapPolicy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int, char* argv[]) {
    heap::StartWithLargePages(argv);
    // The environment this image began with, as the allocator read it.
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(file)), {});
    std::string started = "-";
    const std::string key = "GLIBC_TUNABLES=";
    size_t at = 0;
    while (at < block.size()) {
        const size_t end = std::min(block.find('\0', at), block.size());
        if (block.compare(at, key.size(), key) == 0) {
            started = block.substr(at + key.size(), end - at - key.size());
            break;
        }
        at = end + 1;
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* marker = std::getenv("TALLYBOOK_LARGE_PAGES_START");
    std::printf("started %s\ninherited %s %s\n", started.c_str(), tunables ? tunables : "-",
                marker ? marker : "-");
    return 0;
}
