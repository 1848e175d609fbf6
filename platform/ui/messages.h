// Window messages: a number, two parameters and a result, and the message numbers and virtual key codes of the
// platform. WParam, LParam and the result are as wide as a pointer, as the platform's own 64-bit build has them,
// so that messages may carry pointers (a short text, an object, another message); every value that is not a pointer
// (key data, coordinates, flags) lies in the low 32 bits, where a 32-bit build carries it.
#pragma once

#include <cstdint>

namespace ui {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// A window handle; 0 is no window.
using HWND = uint32_t;

struct TMessage {
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  friend bool operator==(const TMessage&, const TMessage&) = default;
};

// --- Window messages ---
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;  // WParam 1 active, 0 inactive
inline constexpr uint32_t WM_SETFOCUS = 0x0007;   // WParam: the window that lost the focus
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;  // WParam: the window that gets the focus
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_TIMER = 0x0113;  // WParam: the timer's identifier
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
// The first message number that applications and libraries define for themselves.
inline constexpr uint32_t WM_USER = 0x0400;

// --- Control messages: what the control classes tell each other ---
inline constexpr uint32_t CM_BASE = 0xB000;
inline constexpr uint32_t CM_ENABLEDCHANGED = CM_BASE + 1;
inline constexpr uint32_t CM_SHOWINGCHANGED = CM_BASE + 2;
inline constexpr uint32_t CM_VISIBLECHANGED = CM_BASE + 3;
inline constexpr uint32_t CM_ENTER = CM_BASE + 4;  // the control became the form's active control
inline constexpr uint32_t CM_EXIT = CM_BASE + 5;   // it stopped being it
inline constexpr uint32_t CM_DIALOGKEY = CM_BASE + 6;  // to the form: WParam a virtual key; result 1 when used
inline constexpr uint32_t CM_RELEASE = CM_BASE + 7;    // posted to a control that should free itself
inline constexpr uint32_t CM_COLORCHANGED = CM_BASE + 8;
inline constexpr uint32_t CM_TEXTCHANGED = CM_BASE + 9;

// --- Key notifications: a key message offered to the focused control before the message itself ---
inline constexpr uint32_t CN_BASE = 0xBC00;
inline constexpr uint32_t CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr uint32_t CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr uint32_t CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr uint32_t CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr uint32_t CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
inline constexpr uint32_t CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// --- Mouse message WParam: buttons and modifiers held ---
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;

// Mouse LParam: x in the low 16 bits, y in the next 16, both signed, client coordinates.
constexpr LPARAM MakeMouseLParam(int32_t x, int32_t y) {
  return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
}
constexpr int32_t MouseX(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
constexpr int32_t MouseY(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) >> 16); }

// Key LParam: the repeat count in bits 0 to 15, the scan code in 16 to 23, the extended-key flag in 24, Alt held in
// 29, the key was down before in 30, the key is being released in 31.
inline constexpr uint32_t KF_EXTENDED = 1u << 24;
inline constexpr uint32_t KF_ALTDOWN = 1u << 29;
inline constexpr uint32_t KF_REPEAT = 1u << 30;
inline constexpr uint32_t KF_UP = 1u << 31;
constexpr LPARAM MakeKeyLParam(uint16_t repeat, uint8_t scanCode, uint32_t flags) {
  return static_cast<LPARAM>(static_cast<int32_t>(repeat | (uint32_t{scanCode} << 16) | flags));
}
constexpr uint16_t KeyRepeatCount(LPARAM l) { return static_cast<uint16_t>(l & 0xFFFF); }
constexpr bool KeyAltDown(LPARAM l) { return (static_cast<uint32_t>(l) & KF_ALTDOWN) != 0; }

// --- Virtual key codes ---
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12;  // Alt
inline constexpr uint8_t VK_PAUSE = 0x13;
inline constexpr uint8_t VK_CAPITAL = 0x14;  // Caps Lock
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_PRIOR = 0x21;  // Page Up
inline constexpr uint8_t VK_NEXT = 0x22;   // Page Down
inline constexpr uint8_t VK_END = 0x23;
inline constexpr uint8_t VK_HOME = 0x24;
inline constexpr uint8_t VK_LEFT = 0x25;
inline constexpr uint8_t VK_UP = 0x26;
inline constexpr uint8_t VK_RIGHT = 0x27;
inline constexpr uint8_t VK_DOWN = 0x28;
inline constexpr uint8_t VK_SNAPSHOT = 0x2C;
inline constexpr uint8_t VK_INSERT = 0x2D;
inline constexpr uint8_t VK_DELETE = 0x2E;
// '0' to '9' are 0x30 to 0x39, 'A' to 'Z' are 0x41 to 0x5A.
inline constexpr uint8_t VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
inline constexpr uint8_t VK_MULTIPLY = 0x6A;
inline constexpr uint8_t VK_ADD = 0x6B;
inline constexpr uint8_t VK_SEPARATOR = 0x6C;
inline constexpr uint8_t VK_SUBTRACT = 0x6D;
inline constexpr uint8_t VK_DECIMAL = 0x6E;
inline constexpr uint8_t VK_DIVIDE = 0x6F;
inline constexpr uint8_t VK_NUMPAD1 = 0x61;
inline constexpr uint8_t VK_NUMPAD9 = 0x69;
inline constexpr uint8_t VK_F1 = 0x70;  // to VK_F12 = 0x7B
inline constexpr uint8_t VK_F2 = 0x71;
inline constexpr uint8_t VK_F10 = 0x79;
inline constexpr uint8_t VK_F11 = 0x7A;
inline constexpr uint8_t VK_F12 = 0x7B;
inline constexpr uint8_t VK_NUMLOCK = 0x90;
inline constexpr uint8_t VK_SCROLL = 0x91;
inline constexpr uint8_t VK_OEM_1 = 0xBA;       // ;
inline constexpr uint8_t VK_OEM_PLUS = 0xBB;    // =
inline constexpr uint8_t VK_OEM_COMMA = 0xBC;   // ,
inline constexpr uint8_t VK_OEM_MINUS = 0xBD;   // -
inline constexpr uint8_t VK_OEM_PERIOD = 0xBE;  // .
inline constexpr uint8_t VK_OEM_2 = 0xBF;       // /
inline constexpr uint8_t VK_OEM_3 = 0xC0;       // `
inline constexpr uint8_t VK_OEM_4 = 0xDB;       // [
inline constexpr uint8_t VK_OEM_5 = 0xDC;       // backslash
inline constexpr uint8_t VK_OEM_6 = 0xDD;       // ]
inline constexpr uint8_t VK_OEM_7 = 0xDE;       // '

}  // namespace ui
