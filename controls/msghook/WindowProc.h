#pragma once

#include "WindowProcedure.h"

#include <cstdint>

class MsgHook;

// The slot table of the hooks of one thread: each slot carries a procedure of
// its own, so a message finds its hook by the slot number alone.
namespace WindowProc {

constexpr int kSlotCount = 200;

// Sets the calling thread's table up once.
void InitSlotTable();
// The fixed procedure of slot n (1 to kSlotCount).
msghook::WindowProcedure* SlotProcedure(int n);
// Takes the first free slot for the hook on the window and puts the slot's
// procedure on top of the window's chain; error 1002 when none is free.
int AllocateSlot(MsgHook* hook, int32_t hWnd);
// Puts back the procedure slot n replaced; error 1004 while another
// procedure sits on top of it.
void ReleaseSlot(int n, int32_t hWnd);
void ClearSlot(int n);
// The hook of slot n goes away while its slot could not be released: the
// slot keeps passing messages on, to nobody's reports.
void ForgetHook(int n, MsgHook* hook);
intptr_t DispatchSlotMessage(int n, int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);
// Runs the procedure slot n replaced, at most once per dispatched message.
intptr_t CallSlotOriginal(int n, int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

} // namespace WindowProc
