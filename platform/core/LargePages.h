#pragma once

#include <cstddef>

namespace pages {

// Memory of whole large pages (2 MB), where the system gives them for the
// asking: the first write to such a page is one fault (which clears all of
// it), where the same bytes in small pages take 512, each ten microseconds on
// some virtual machines.
// Where it does not, the same memory in small pages. Only for memory that is
// filled whole: a large page is resident as soon as a byte of it is written.
class LargeBlock {
public:
    static constexpr std::size_t kPage = std::size_t(2) << 20;

    LargeBlock() = default;
    // size rounded up to whole large pages; empty when the system refuses.
    static LargeBlock Make(std::size_t size) noexcept;
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* data() const { return m_bytes; }
    std::size_t size() const { return m_size; }
    explicit operator bool() const { return m_bytes != nullptr; }

private:
    LargeBlock(std::byte* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    std::byte* m_bytes = nullptr;
    std::size_t m_size = 0;
};

} // namespace pages
