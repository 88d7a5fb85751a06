#pragma once

#include "WindowProcedure.h"

#include <QObject>
#include <QString>

#include <cstdint>

// The program's windows as numbered handles, each with a chain of
// procedures over a Qt event filter. A handle is unique among the running
// processes of the desktop (it carries the process id), so it can name a
// window to another program.
namespace msghook {

// The window's handle, given on first use; 0 for null.
int32_t HandleOf(QObject* window);
// The window of a handle; null when it names no window (any more).
QObject* WindowFromHandle(int32_t hWnd);
bool IsWindow(int32_t hWnd);

// The window's current procedure; null when hWnd is no window.
WindowProcedure* GetWindowProc(int32_t hWnd);
// Makes proc the window's current procedure and gives back the one it
// replaced; null (and nothing changes) when hWnd is no window.
WindowProcedure* SetWindowProc(int32_t hWnd, WindowProcedure* proc);
intptr_t CallWindowProc(WindowProcedure* proc, int32_t hWnd, uint32_t uMsg, intptr_t wParam,
                        intptr_t lParam);
// The window's own handling (its event()), below every procedure of the chain.
intptr_t DefWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

// Delivers a message to the window through its chain and waits for the
// result; 0 when hWnd is no window.
intptr_t SendMessage(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

// One message number per name for the whole process (0xC000 and up), the same
// on every call; names match in any letter case. 0 for an empty name.
uint32_t RegisterWindowMessage(const QString& name);

} // namespace msghook
