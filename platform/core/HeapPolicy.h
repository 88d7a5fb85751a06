#pragma once

namespace heap {

// Large blocks (a big list's row blocks, its index, a sort's keys) are given
// back to the system when freed, whatever was freed before them. Left to
// itself the allocator raises that bound each time a large block is freed,
// so the next big load lands in the heap, among small blocks that keep its
// pages from being returned: every load of a big folder grew the program.
// Called once at start-up, before any thread.
void ReturnLargeBlocksWhenFreed();

// Memory freed at the top of a heap stays there, up to 4 MB, for the work
// that comes next. With the large blocks' bound fixed the allocator keeps
// 128 KB, so each value list read in turn on a thread (its rows, the
// engine's sort) took fresh pages from the system, a fault each on first
// write, costly on some machines. Called once at start-up, before any thread.
void KeepFreedTopForReuse();

// Large blocks of the heap (a big list's row index, the view's items, a
// sort's keys) in large pages (2 MB) where the system gives them on request:
// the first write to such a page is one fault where small pages take 512,
// each ten microseconds on some virtual machines. The allocator reads that
// choice only as a program starts, so the program starts itself again once,
// with the choice in its environment; the second start takes it out, and
// programs it starts do not inherit it. A choice the user made for the
// allocator is kept as it is. Returns where the program goes on as it is.
// Called first, before any thread.
void StartWithLargePages(char* argv[]);

// Whole pages free inside the heaps go back to the system. The allocator
// gives a heap back only from its top, so a burst of work that freed many
// small blocks (a walk of a large tree) would keep its pages for good.
void ReturnFreePages();

} // namespace heap
