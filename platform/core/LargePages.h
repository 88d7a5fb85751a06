#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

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

    // size bytes in whole large pages, for a caller that gives them back
    // with Deallocate and the same size; bad_alloc when the system refuses.
    static std::byte* Allocate(std::size_t size);
    static void Deallocate(std::byte* bytes, std::size_t size) noexcept;

    std::byte* data() const { return m_bytes; }
    std::size_t size() const { return m_size; }
    explicit operator bool() const { return m_bytes != nullptr; }

private:
    LargeBlock(std::byte* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    std::byte* m_bytes = nullptr;
    std::size_t m_size = 0;
};

// The allocator of a container that grows big as a list loads (the rows'
// places, their index by key, a sort's copy of a column). Blocks from the
// size the heap maps on its own (a quarter megabyte) are fresh from the
// system at every load, and a vector's growth writes each twice: they are
// taken in large pages instead. Smaller ones stay in the heap.
template <typename T> class LargePageAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kLargeFromBytes = std::size_t(256) << 10;

    LargePageAllocator() noexcept = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < kLargeFromBytes)
            return std::allocator<T>().allocate(n);
        static_assert(alignof(T) <= LargeBlock::kPage);
        return reinterpret_cast<T*>(LargeBlock::Allocate(n * sizeof(T)));
    }
    void deallocate(T* values, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeFromBytes)
            std::allocator<T>().deallocate(values, n);
        else
            LargeBlock::Deallocate(reinterpret_cast<std::byte*>(values), n * sizeof(T));
    }
    template <typename U> bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector whose storage is taken as LargePageAllocator takes it.
template <typename T> using LargePageVector = std::vector<T, LargePageAllocator<T>>;

} // namespace pages
