#pragma once

#include <QtGlobal>

#include <atomic>
#include <limits>
#include <memory>

namespace ado {

// The memory the file engine takes for one connection's work, bounded on
// demand. The library's own heap limits hold for the whole process, where a
// statement of a user's must not starve the program's other connections:
// its allocations go through a counting allocator instead, and those made
// on a thread inside a Scope count towards that scope's budget until they
// are freed, on whatever thread.
class SqliteHeapBudget {
public:
    // Routes the library's allocations through the count; call before its
    // first use. False when it was in use already: nothing is counted then.
    static bool install();

    // Memory counted towards a budget may outlive its owner (a connection
    // closed late keeps its cache), so a budget goes when both are gone.
    using Handle = std::unique_ptr<SqliteHeapBudget, void (*)(SqliteHeapBudget*)>;
    static Handle make();

    // From now on at most this many bytes more than it holds now.
    void bound(qint64 bytes) noexcept;
    void unbound() noexcept;

    // The library's allocations on this thread count towards the budget
    // while the scope lasts; none for a null budget.
    class Scope {
    public:
        explicit Scope(SqliteHeapBudget* budget) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SqliteHeapBudget* m_outer;
    };

    // The counting allocator's side.
    bool take(qint64 bytes) noexcept;
    void give(qint64 bytes) noexcept;
    void hold() noexcept;
    void drop() noexcept;

private:
    SqliteHeapBudget() = default;

    std::atomic<qint64> m_used{0};
    std::atomic<qint64> m_ceiling{std::numeric_limits<qint64>::max()};
    std::atomic<int> m_holders{1}; // the owner and each allocation counted
};

} // namespace ado
