#pragma once
// Win32-shaped process services: message boxes and the debugger.

#include "platform/win/WinTypes.h"

namespace win {

inline constexpr unsigned int MB_OK = 0x0;
inline constexpr unsigned int MB_ICONERROR = 0x10;
inline constexpr unsigned int MB_TASKMODAL = 0x2000;
inline constexpr unsigned int MB_SETFOREGROUND = 0x10000;

inline constexpr int IDOK = 1;

// Shows a message box and waits until it is closed. The caption and text always go to standard error;
// a box appears only when a display exists (DISPLAY or WAYLAND_DISPLAY set and the SDL video driver is
// not "dummy" or "offscreen"); without one the call returns at once. Returns IDOK.
int MessageBoxW( void *owner, const char16_t *text, const char16_t *caption, unsigned int flags );

// Whether a debugger is tracing the process.
bool IsDebuggerPresent();

// Stops in the attached debugger (a breakpoint trap).
void DebugBreak();

} // namespace win

namespace win {

// The caret blink interval in ms; the host offers none, so the usual 530.
unsigned int GetCaretBlinkTime();

} // namespace win
