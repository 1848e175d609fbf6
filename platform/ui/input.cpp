/*
 * Simulates keyboard and mouse input over the shared State. Injection changes asyncKeys at once
 * and queues an entry; when the event loop hands that entry to RunQueued, the synchronous keys
 * array catches up, and only then is the target window chosen and the message dispatched. Focus,
 * capture, hover and activation are handles in the same State, and since handlers may change them
 * or destroy windows, the code stores the new value before sending and looks handles up again
 * afterwards.
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/caret.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/windowstate.h"

namespace ui {

using detail::Find;
using detail::State;

namespace {

bool Down(const uint8_t* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

// Sets a key's state for a press or release: a press of a key that was up flips its toggle.
void Track(uint8_t* keys, uint8_t vk, bool down) {
  // Bit 7 is held, bit 0 the toggle. Two presses and releases take a byte through 0x00, 0x81,
  // 0x01, 0x80 and 0x00; a repeated press while held leaves the toggle alone.
  if (down) {
    if (!Down(keys, vk)) keys[vk] ^= 0x01;
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= static_cast<uint8_t>(~0x80);
  }
  // The side-less modifiers stand for either side.
}

// A US keyboard's shifted characters of the digit row, ")" for 0 up to "(" for 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct OemKey {
  uint8_t vk;
  char plain;
  char shifted;
};
constexpr OemKey kOemKeys[] = {{VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                               {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                               {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                               {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'}};

// The key and Shift that type a character on a US keyboard; false for none.
bool KeyOfChar(char c, uint8_t& vk, bool& shift) {
  shift = false;
  // Letter key codes equal the capital's ASCII code, so 'a' gives 'A' without Shift. The comma
  // expressions assign the outputs and then answer true.
  if (c >= 'a' && c <= 'z') return vk = static_cast<uint8_t>(c - 'a' + 'A'), true;
  if (c >= 'A' && c <= 'Z') return vk = static_cast<uint8_t>(c), shift = true, true;
  if (c >= '0' && c <= '9') return vk = static_cast<uint8_t>(c), true;
  if (c == ' ') return vk = VK_SPACE, true;
  if (c == '\n' || c == '\r') return vk = VK_RETURN, true;
  if (c == '\t') return vk = VK_TAB, true;
  if (c == '\b') return vk = VK_BACK, true;
  // The index in the string is the digit: '!' is at 1, so it is Shift with the '1' key.
  for (int d = 0; d < 10; ++d)
    if (kShiftedDigits[d] == c) return vk = static_cast<uint8_t>('0' + d), shift = true, true;
  for (const OemKey& k : kOemKeys) {
    if (k.plain == c) return vk = k.vk, true;
    if (k.shifted == c) return vk = k.vk, shift = true, true;
  }
  return false;
}

uint8_t ScanCodeOf(uint8_t vk) {
  // A plausible set-1 scan code for the keys tests and the backend meet; 0 for the rest.
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                           0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
  // The codes run from 0x02 for '1' to 0x0A for '9'; '0' follows '9' at 0x0B, so it needs its own
  // case below.
  if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(0x02 + vk - '1');
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    default: return 0;
  }
}

// Records only the screen point; RunMouse picks the window when the entry runs, so windows moved
// or closed in between are taken into account.
void QueueMouse(uint32_t msg, TPoint p) {
  detail::TPosted e;
  e.kind = detail::TPosted::kMouse;
  e.message.Msg = msg;
  e.point = p;
  State().queue.push_back(e);
}

// Read after RunMouse has tracked the button, so a button-down message includes its own flag and a
// button-up message does not.
WPARAM MouseFlags() {
  const uint8_t* k = State().keys;
  WPARAM w = 0;
  if (Down(k, VK_LBUTTON)) w |= MK_LBUTTON;
  if (Down(k, VK_RBUTTON)) w |= MK_RBUTTON;
  if (Down(k, VK_SHIFT)) w |= MK_SHIFT;
  if (Down(k, VK_CONTROL)) w |= MK_CONTROL;
  return w;
}

void RunMouse(detail::TPosted& e) {
  auto& s = State();
  s.mouse = e.point;
  switch (e.message.Msg) {
    case WM_LBUTTONDOWN: Track(s.keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: Track(s.keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: Track(s.keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: Track(s.keys, VK_RBUTTON, false); break;
    default: break;
  }
  HWND under = WindowFromPoint(e.point);
  // The hover changes even during a capture. It is stored before WM_MOUSELEAVE is sent, so the
  // handler already sees the new state, and a window destroyed meanwhile gets no message.
  if (under != s.hover) {
    HWND left = s.hover;
    s.hover = under;
    if (Find(left)) SendMessage(left, WM_MOUSELEAVE);
  }
  bool press = e.message.Msg == WM_LBUTTONDOWN || e.message.Msg == WM_RBUTTONDOWN;
  // A press activates the top-level window under the pointer before the press itself is delivered;
  // with a capture, activation stays as it is.
  if (press && !s.capture) {
    HWND top = GetTopLevel(under);
    if (top && top != s.active) SetActiveWindow(top);
  }
  HWND target = s.capture ? s.capture : under;
  // The handlers run above may have destroyed the target, and the pointer may be over no window at
  // all; the event is then dropped, with key state and position already updated.
  if (!Find(target)) return;
  // Under capture the point may lie outside the window, giving negative coordinates: x = -3 is
  // packed as 0xFFFD and MouseX reads it back as -3.
  TPoint c = ScreenToClient(target, e.point);
  TMessage m{e.message.Msg, MouseFlags(), MakeMouseLParam(c.x, c.y), 0};
  DispatchMessage(target, m);
}

void RunKey(detail::TPosted& e) {
  auto& s = State();
  bool down = e.message.Msg == WM_KEYDOWN || e.message.Msg == WM_SYSKEYDOWN;
  // Updated before the dispatch, so that a handler asking GetKeyState sees this key's change. It
  // happens even if no window takes the message.
  Track(s.keys, static_cast<uint8_t>(e.message.WParam), down);
  HWND target = Find(s.focus) ? s.focus : s.active;
  if (!Find(target)) return;
  DispatchMessage(target, e.message);
}

}  // namespace

namespace detail {

void RunQueued(TPosted& entry) {
  switch (entry.kind) {
    case TPosted::kPosted:
      if (Find(entry.window)) DispatchMessage(entry.window, entry.message);
      break;
    case TPosted::kKey: RunKey(entry); break;
    case TPosted::kMouse: RunMouse(entry); break;
  }
}

// Drops each reference State holds to a window, without sending any message about the loss. Queued
// key and mouse entries stay, because they name no window and find their target when run.
void ForgetWindow(HWND window) {
  auto& s = State();
  if (s.focus == window) s.focus = 0;
  if (s.capture == window) s.capture = 0;
  if (s.hover == window) s.hover = 0;
  if (s.active == window) s.active = 0;
  if (s.caret.window == window) DestroyCaret();
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const TTimer& t) { return t.window == window; }),
                 s.timers.end());
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [&](const TPosted& p) { return p.kind == TPosted::kPosted && p.window == window; }),
                s.queue.end());
}

}  // namespace detail

HWND SetFocus(HWND window) {
  auto& s = State();
  HWND old = s.focus;
  if (window == old) return old;
  if (window && (!Find(window) || !IsWindowVisible(window) || !IsWindowEnabled(window))) return old;
  // Activating another top-level window may already take the focus from the old window and send it
  // WM_KILLFOCUS. Reading the focus again keeps that window from being told twice, and makes the
  // answer the holder after activation.
  if (window) {
    HWND top = GetTopLevel(window);
    if (top != s.active) SetActiveWindow(top);
    old = s.focus;  // activation may have moved it
  }
  s.focus = window;
  if (Find(old)) SendMessage(old, WM_KILLFOCUS, window);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; the window is told only if it
  // still has it.
  if (window && s.focus == window) SendMessage(window, WM_SETFOCUS, old);
  return old;
}

HWND GetFocus() { return State().focus; }

HWND SetCapture(HWND window) {
  HWND old = State().capture;
  // A handle that is not a live window, 0 included, ends the capture. The previous holder is not
  // notified.
  State().capture = Find(window) ? window : 0;
  return old;
}
void ReleaseCapture() { State().capture = 0; }
HWND GetCapture() { return State().capture; }

HWND SetActiveWindow(HWND window) {
  auto& s = State();
  HWND old = s.active;
  // Any child window may be passed; its top-level window is what becomes active.
  window = GetTopLevel(window);
  if (window == old) return old;
  s.active = window;
  if (window) BringWindowToTop(window);
  // The focus may not stay in a window that is no longer active. It is cleared before the message,
  // so a handler calling GetFocus sees none.
  if (s.focus && GetTopLevel(s.focus) != window) {
    HWND lost = s.focus;
    s.focus = 0;
    SendMessage(lost, WM_KILLFOCUS, 0);
  }
  if (Find(old)) SendMessage(old, WM_ACTIVATE, 0, static_cast<LPARAM>(window));
  // Skipped if a handler above has activated yet another window.
  if (window && s.active == window) SendMessage(window, WM_ACTIVATE, 1, static_cast<LPARAM>(old));
  return old;
}

HWND GetActiveWindow() { return State().active; }

int16_t GetKeyState(int virtualKey) {
  uint8_t k = State().keys[virtualKey & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int virtualKey) {
  uint8_t k = State().asyncKeys[virtualKey & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Bit 15 is the sign of the 16-bit result: a key byte of 0x81 becomes 0x8001, which is negative.
bool KeyHeld(int virtualKey) { return GetKeyState(virtualKey) < 0; }

TPoint GetCursorPos() { return State().mouse; }

void InjectKey(uint8_t virtualKey, bool down, uint8_t scanCode, bool extended) {
  auto& s = State();
  // Must be read before Track, which sets the held bit; it tells an auto-repeat from a first
  // press.
  bool wasDown = Down(s.asyncKeys, virtualKey);
  Track(s.asyncKeys, virtualKey, down);
  // Track has already cleared Alt when Alt itself is released, so that case is added back. Ctrl
  // together with Alt makes ordinary key messages, except for Alt and F10 themselves.
  bool alt = Down(s.asyncKeys, VK_MENU) || (virtualKey == VK_MENU && !down);
  bool ctrl = Down(s.asyncKeys, VK_CONTROL);
  bool sys = virtualKey == VK_MENU || virtualKey == VK_F10 || (alt && !ctrl);
  uint32_t flags = (alt ? KF_ALTDOWN : 0) | (extended ? KF_EXTENDED : 0);
  if (down && wasDown) flags |= KF_REPEAT;
  if (!down) flags |= KF_REPEAT | KF_UP;
  detail::TPosted e;
  e.kind = detail::TPosted::kKey;
  e.message.Msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  e.message.WParam = virtualKey;
  // For 'A' with scan code 0x1E and no Alt, LParam's low 32 bits are 0x001E0001 on the first
  // press, 0x401E0001 on a repeat and 0xC01E0001 on release.
  e.message.LParam = MakeKeyLParam(1, scanCode ? scanCode : ScanCodeOf(virtualKey), flags);
  s.queue.push_back(e);
}

void KeyDown(uint8_t virtualKey) { InjectKey(virtualKey, true); }
void KeyUp(uint8_t virtualKey) { InjectKey(virtualKey, false); }
void PressKey(uint8_t virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

void TypeText(std::string_view text) {
  for (char c : text) {
    uint8_t vk;
    bool shift;
    if (!KeyOfChar(c, vk, shift)) continue;
    // "A" queues four entries: Shift down, A down, A up, Shift up.
    if (shift) KeyDown(VK_SHIFT);
    PressKey(vk);
    if (shift) KeyUp(VK_SHIFT);
  }
}

void InjectMouseMove(TPoint screenPoint) { QueueMouse(WM_MOUSEMOVE, screenPoint); }

void InjectButton(bool left, bool down, TPoint screenPoint) {
  uint8_t vk = left ? VK_LBUTTON : VK_RBUTTON;
  Track(State().asyncKeys, vk, down);
  QueueMouse(left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP), screenPoint);
}

void Click(TPoint screenPoint) {
  InjectMouseMove(screenPoint);
  InjectButton(true, true, screenPoint);
  InjectButton(true, false, screenPoint);
}

void Drag(TPoint from, TPoint to, int steps) {
  // At least one step, as the loop divides by it.
  steps = std::max(steps, 1);
  InjectMouseMove(from);
  InjectButton(true, true, from);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last move land exactly on the end point: 0 to 10 in 4
    // steps gives 2, 5, 7, 10.
    InjectMouseMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  InjectButton(true, false, to);
}

char KeyToChar(uint8_t vk) {
  const uint8_t* k = State().keys;
  bool shift = Down(k, VK_SHIFT), ctrl = Down(k, VK_CONTROL);
  bool caps = (k[VK_CAPITAL] & 0x01) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out, so both together give a small letter. Caps Lock
    // affects letters only.
    return static_cast<char>(shift != caps ? vk : vk - 'A' + 'a');
  }
  // Ctrl with any other key makes no character, Enter and Tab included.
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  for (const OemKey& o : kOemKeys)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

}  // namespace ui
