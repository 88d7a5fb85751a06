#include "LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace pages {

namespace {

std::byte* mapped(std::size_t size) {
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return at == MAP_FAILED ? nullptr : static_cast<std::byte*>(at);
}

} // namespace

LargeBlock LargeBlock::Make(std::size_t size) noexcept {
    if (size == 0 || size > SIZE_MAX / 2)
        return {};
    size = (size + kPage - 1) & ~(kPage - 1);
    // A large page must start on its own boundary: a page's worth more is
    // mapped and the ends around the aligned block are given back.
    std::byte* const wide = mapped(size + kPage);
    if (!wide)
        return {};
    const auto start = reinterpret_cast<std::uintptr_t>(wide);
    const std::uintptr_t aligned = (start + kPage - 1) & ~std::uintptr_t(kPage - 1);
    if (const std::size_t before = aligned - start; before > 0)
        munmap(wide, before);
    if (const std::size_t after = kPage - (aligned - start); after > 0)
        munmap(reinterpret_cast<std::byte*>(aligned) + size, after);
    std::byte* const bytes = reinterpret_cast<std::byte*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Refused where large pages are off: the block stays in small pages.
    madvise(bytes, size, MADV_HUGEPAGE);
#endif
    return {bytes, size};
}

std::byte* LargeBlock::Allocate(std::size_t size) {
    LargeBlock block = Make(size);
    if (!block)
        throw std::bad_alloc();
    block.m_size = 0;
    return std::exchange(block.m_bytes, nullptr);
}

void LargeBlock::Deallocate(std::byte* bytes, std::size_t size) noexcept {
    if (bytes)
        munmap(bytes, (size + kPage - 1) & ~(kPage - 1));
}

LargeBlock::~LargeBlock() {
    if (m_bytes)
        munmap(m_bytes, m_size);
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        LargeBlock gone(std::move(*this));
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace pages
