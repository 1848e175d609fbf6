// Keyboard and mouse: the focus, the mouse capture, the active top-level window, the keyboard state, and the
// injection of input events (what a test or the system's screen feeds in). Injected events are queued for the event
// loop (eventloop.h), which turns them into messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/window.h"

namespace ui {

// Gives the window the keyboard focus (WM_KILLFOCUS to the old one, then WM_SETFOCUS to the new one, each with the
// other's handle). Answers the window that had it. A hidden, disabled or missing window does not take it.
HWND SetFocus(HWND window);
HWND GetFocus();
// Mouse messages go to the window until ReleaseCapture, wherever the pointer is.
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND GetCapture();
// The top-level window that keys go to when no window has the focus; activating one brings it to the top and
// sends WM_ACTIVATE (1) to it and WM_ACTIVATE (0) to the one before.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();

// The key's state as of the key message being handled: bit 15 set while held, bit 0 toggled (Caps Lock, Num Lock,
// Scroll Lock on; other keys flip it with each press). Mouse buttons are VK_LBUTTON and VK_RBUTTON.
int16_t GetKeyState(int virtualKey);
// The key's state as of now (the last injected event).
int16_t GetAsyncKeyState(int virtualKey);
bool KeyHeld(int virtualKey);
// The pointer's last position, screen coordinates.
TPoint GetCursorPos();

// --- Injection ---
// A key going down or up, by virtual key code. Alt held (or Alt itself, or F10) makes WM_SYSKEYDOWN and
// WM_SYSKEYUP; LParam carries the repeat count 1, the scan code, the Alt flag and the previous state.
void InjectKey(uint8_t virtualKey, bool down, uint8_t scanCode = 0, bool extended = false);
void KeyDown(uint8_t virtualKey);
void KeyUp(uint8_t virtualKey);
// Down and up.
void PressKey(uint8_t virtualKey);
// Presses the keys of a US keyboard that type the text (printable ASCII, tab and line feed as Enter), with Shift
// where a character needs it. Other characters are skipped.
void TypeText(std::string_view text);
void InjectMouseMove(TPoint screenPoint);
void InjectButton(bool left, bool down, TPoint screenPoint);
// Moves to the point, presses and releases the left button.
void Click(TPoint screenPoint);
// Presses at `from`, moves in `steps` even steps to `to`, releases there.
void Drag(TPoint from, TPoint to, int steps = 4);

// The character a key down makes on a US keyboard with the current (synchronous) keyboard state: 0 for none.
// Ctrl with a letter gives 1 to 26.
char KeyToChar(uint8_t virtualKey);

}  // namespace ui
