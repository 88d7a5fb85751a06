/*
 * Puts a header in front of each block SQLite allocates, holding the block's size and the budget
 * it was taken from, so that a later free or resize settles with that budget on whatever thread it
 * runs. New blocks go to the thread's current budget, which a Scope sets and puts back. The owner
 * and each counted block hold the budget, and the last to let go deletes it.
 */
#include "SqliteHeapBudget.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace ado {

namespace {

thread_local SqliteHeapBudget* t_budget = nullptr;

// Before each block: its size, and the budget it counts towards. Sixteen
// bytes keep the block as aligned as malloc's own.
struct alignas(16) BlockHead {
    qint64 size;
    SqliteHeapBudget* budget;
};
static_assert(sizeof(BlockHead) == 16);

BlockHead* headOf(void* p) {
    return static_cast<BlockHead*>(p) - 1;
}

// The bytes are taken before malloc and given back if it fails. Only the requested size counts: a
// request for 100 takes 100 from the budget but allocates 116 with the header.
void* countedMalloc(int n) {
    SqliteHeapBudget* budget = t_budget;
    if (n < 0 || (budget && !budget->take(n)))
        return nullptr;
    auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size_t(n)));
    if (!head) {
        if (budget)
            budget->give(n);
        return nullptr;
    }
    head->size = n;
    head->budget = budget;
    if (budget)
        budget->hold();
    return head + 1;
}

void countedFree(void* p) {
    if (!p)
        return;
    BlockHead* head = headOf(p);
    if (SqliteHeapBudget* budget = head->budget) {
        budget->give(head->size);
        // Comes after give(), since dropping the last hold deletes the budget.
        budget->drop();
    }
    std::free(head);
}

// A block keeps counting towards the budget it was taken from.
void* countedRealloc(void* p, int n) {
    BlockHead* head = headOf(p);
    const qint64 old = head->size;
    SqliteHeapBudget* budget = head->budget;
    // Growth is taken before the resize, and a shrink is given back only after it, so a failure
    // leaves the old block and its count as they were. From 100 to 160 bytes takes 60.
    if (n < 0 || (budget && n > old && !budget->take(n - old)))
        return nullptr;
    auto* moved = static_cast<BlockHead*>(std::realloc(head, sizeof(BlockHead) + size_t(n)));
    if (!moved) {
        if (budget && n > old)
            budget->give(n - old);
        return nullptr;
    }
    if (budget && n < old)
        budget->give(old - n);
    // realloc carried the header along, so the budget pointer is still right and only the size
    // changes.
    moved->size = n;
    return moved + 1;
}

int countedSize(void* p) {
    return int(headOf(p)->size);
}

// To the next multiple of 8: 13 becomes 16, and 16 stays 16.
int roundedUp(int n) {
    return (n + 7) & ~7;
}

int noInit(void*) {
    return SQLITE_OK;
}

void noShutdown(void*) {}

} // namespace

bool SqliteHeapBudget::install() {
    static const sqlite3_mem_methods methods{countedMalloc, countedFree, countedRealloc,
                                             countedSize,   roundedUp,   noInit,
                                             noShutdown,    nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

SqliteHeapBudget::Handle SqliteHeapBudget::make() {
    return Handle(new SqliteHeapBudget, [](SqliteHeapBudget* budget) { budget->drop(); });
}

void SqliteHeapBudget::bound(qint64 bytes) noexcept {
    m_ceiling.store(m_used.load() + bytes);
}

void SqliteHeapBudget::unbound() noexcept {
    m_ceiling.store(std::numeric_limits<qint64>::max());
}

// Adds first and compares after, so two threads cannot both pass on the same room. With a ceiling
// of 1000 and 900 used, taking 200 reaches 1100, is undone and fails.
bool SqliteHeapBudget::take(qint64 bytes) noexcept {
    const qint64 ceiling = m_ceiling.load(std::memory_order_relaxed);
    if (m_used.fetch_add(bytes, std::memory_order_relaxed) + bytes <= ceiling)
        return true;
    m_used.fetch_sub(bytes, std::memory_order_relaxed);
    return false;
}

void SqliteHeapBudget::give(qint64 bytes) noexcept {
    m_used.fetch_sub(bytes, std::memory_order_relaxed);
}

void SqliteHeapBudget::hold() noexcept {
    m_holders.fetch_add(1, std::memory_order_relaxed);
}

void SqliteHeapBudget::drop() noexcept {
    // fetch_sub returns the count before it, so 1 means this was the last holder.
    if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Keeps the outer budget so that scopes can nest; they must end in reverse order on their own
// thread.
SqliteHeapBudget::Scope::Scope(SqliteHeapBudget* budget) noexcept : m_outer(t_budget) {
    t_budget = budget;
}

SqliteHeapBudget::Scope::~Scope() {
    t_budget = m_outer;
}

} // namespace ado
