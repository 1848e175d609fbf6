// The Windows screen: a USER32 pop-up window of its own for every visible top-level window of the platform, at the
// window's screen place, painting from the window's pixels through a DIB section.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/sys/system.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/systemscreen.h"
#include "platform/ui/window.h"

// After our headers: windows.h names some of theirs as macros (GetRValue), and these of USER32 would rename ours.
#include <windows.h>
#undef CreateWindow
#undef DefWindowProc
#undef DispatchMessage
#undef PostMessage
#undef SendMessage

namespace ui {

namespace {

constexpr wchar_t kWindowClass[] = L"OrbelinScreenWindow";
// A key message's LParam: the scan code in bits 16 to 23, the extended-key flag in 24, the release in 31 (windows.h
// names the flags of its high word alone KF_*, which would stand in for the platform's names here).
constexpr uint32_t kExtendedKey = 1u << 24;
constexpr uint32_t kKeyReleased = 1u << 31;
uint8_t ScanCodeOf(LPARAM keyData) { return static_cast<uint8_t>((static_cast<uint32_t>(keyData) >> 16) & 0xFF); }
bool Extended(LPARAM keyData) { return (static_cast<uint32_t>(keyData) & kExtendedKey) != 0; }

// Keys by their place: a US keyboard's virtual keys for the set-1 scan codes of a PC keyboard, as the system reports
// them whatever layout it has active. Keys without a place of their own here (Num Lock, Pause, the Windows keys)
// keep the system's virtual key.
struct ScanKey {
  uint8_t scan;
  uint8_t vk;
};
constexpr ScanKey kMainKeys[] = {
    {0x01, VK_ESCAPE},     {0x02, '1'},           {0x03, '2'},          {0x04, '3'},           {0x05, '4'},
    {0x06, '5'},           {0x07, '6'},           {0x08, '7'},          {0x09, '8'},           {0x0A, '9'},
    {0x0B, '0'},           {0x0C, VK_OEM_MINUS},  {0x0D, VK_OEM_PLUS},  {0x0E, VK_BACK},       {0x0F, VK_TAB},
    {0x10, 'Q'},           {0x11, 'W'},           {0x12, 'E'},          {0x13, 'R'},           {0x14, 'T'},
    {0x15, 'Y'},           {0x16, 'U'},           {0x17, 'I'},          {0x18, 'O'},           {0x19, 'P'},
    {0x1A, VK_OEM_4},      {0x1B, VK_OEM_6},      {0x1C, VK_RETURN},    {0x1D, VK_CONTROL},    {0x1E, 'A'},
    {0x1F, 'S'},           {0x20, 'D'},           {0x21, 'F'},          {0x22, 'G'},           {0x23, 'H'},
    {0x24, 'J'},           {0x25, 'K'},           {0x26, 'L'},          {0x27, VK_OEM_1},      {0x28, VK_OEM_7},
    {0x29, VK_OEM_3},      {0x2A, VK_SHIFT},      {0x2B, VK_OEM_5},     {0x2C, 'Z'},           {0x2D, 'X'},
    {0x2E, 'C'},           {0x2F, 'V'},           {0x30, 'B'},          {0x31, 'N'},           {0x32, 'M'},
    {0x33, VK_OEM_COMMA},  {0x34, VK_OEM_PERIOD}, {0x35, VK_OEM_2},     {0x36, VK_SHIFT},      {0x37, VK_MULTIPLY},
    {0x38, VK_MENU},       {0x39, VK_SPACE},      {0x3A, VK_CAPITAL},   {0x3B, VK_F1},         {0x3C, VK_F2},
    {0x3D, 0x72},          {0x3E, 0x73},          {0x3F, 0x74},         {0x40, 0x75},          {0x41, 0x76},
    {0x42, 0x77},          {0x43, 0x78},          {0x44, VK_F10},       {0x4A, VK_SUBTRACT},   {0x4E, VK_ADD},
    {0x57, VK_F11},        {0x58, VK_F12},
};
// The same scan codes with the extended flag: the keys between the main block and the numeric pad, and the pad's
// Enter and slash, the right Ctrl and the right Alt.
constexpr ScanKey kExtendedKeys[] = {
    {0x1C, VK_RETURN}, {0x1D, VK_CONTROL}, {0x35, VK_DIVIDE}, {0x38, VK_MENU},  {0x47, VK_HOME},
    {0x48, VK_UP},     {0x49, VK_PRIOR},   {0x4B, VK_LEFT},   {0x4D, VK_RIGHT}, {0x4F, VK_END},
    {0x50, VK_DOWN},   {0x51, VK_NEXT},    {0x52, VK_INSERT}, {0x53, VK_DELETE},
};
// The numeric pad (no extended flag): its key with Num Lock on, and with it off.
struct PadKey {
  uint8_t scan;
  uint8_t on;
  uint8_t off;
};
constexpr PadKey kPadKeys[] = {{0x52, VK_NUMPAD0, VK_INSERT},    {0x4F, VK_NUMPAD1, VK_END},
                               {0x50, VK_NUMPAD0 + 2, VK_DOWN},  {0x51, VK_NUMPAD0 + 3, VK_NEXT},
                               {0x4B, VK_NUMPAD0 + 4, VK_LEFT},  {0x4C, VK_NUMPAD0 + 5, 0x0C},
                               {0x4D, VK_NUMPAD0 + 6, VK_RIGHT}, {0x47, VK_NUMPAD0 + 7, VK_HOME},
                               {0x48, VK_NUMPAD0 + 8, VK_UP},    {0x49, VK_NUMPAD9, VK_PRIOR},
                               {0x53, VK_DECIMAL, VK_DELETE}};

// The platform's virtual key of a key message's key: by its place where the scan code names one, else the system's.
uint8_t PlatformKey(WPARAM systemKey, LPARAM keyData) {
  const uint8_t scan = ScanCodeOf(keyData);
  if (Extended(keyData)) {
    for (const ScanKey& k : kExtendedKeys)
      if (k.scan == scan) return k.vk;
  } else {
    for (const PadKey& k : kPadKeys)
      if (k.scan == scan) return (::GetKeyState(VK_NUMLOCK) & 1) ? k.on : k.off;
    for (const ScanKey& k : kMainKeys)
      if (k.scan == scan) return k.vk;
  }
  // Input made by a program may carry no scan code; keys the system processes itself have no key of their own.
  if (systemKey == VK_PROCESSKEY || systemKey == VK_PACKET) return 0;
  return static_cast<uint8_t>(systemKey);
}

std::wstring Wide(const std::string& text) {
  const std::u16string wide = rtl::DecodeToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

[[noreturn]] void RaiseNoWindow() {
  const DWORD error = ::GetLastError();
  rtl::AnsiString message = "Cannot create a window";
  if (error != 0) message = message + ": " + sys::OsErrorText(static_cast<int>(error)).c_str();
  throw rtl::EOSError(message);
}

}  // namespace

struct TSystemScreen::Impl {
  // The system's window of one visible top-level window, and the pixels it shows.
  struct Shown {
    ::HWND hwnd = nullptr;
    TRect rect;  // the platform window's screen rectangle the pixels are of
    HBITMAP dib = nullptr;
    uint8_t* bits = nullptr;  // bottom row first, as the platform's bitmaps keep their rows
    size_t stride = 0;
  };

  std::wstring title;
  HINSTANCE instance = nullptr;  // the module of this code, which the window class names
  HDC memory = nullptr;  // holds a window's DIB section while it is blitted
  std::unordered_map<HWND, Shown> shown;  // by platform window
  std::vector<HWND> stacking;  // the platform windows shown, back-most first, as last given to the system
  HWND active = 0;             // the platform's active window as last given to the system
  bool closed = false;
  bool input = false;   // input came during the current pump
  bool syncing = false;  // the system's answers to our own changes are not news to the platform

  ~Impl() {
    for (auto& [window, s] : shown) Drop(s);
    if (memory) ::DeleteDC(memory);
    // Fails while another screen's windows use the class; the last one takes it away with its module's procedure.
    ::UnregisterClassW(kWindowClass, instance);
  }

  static void Drop(Shown& s) {
    if (s.hwnd) ::DestroyWindow(s.hwnd);
    if (s.dib) ::DeleteObject(s.dib);
    s = Shown{};
  }

  // The platform window a system window shows (0 for none of ours).
  HWND PlatformWindowOf(::HWND hwnd) const {
    for (const auto& [window, s] : shown)
      if (s.hwnd == hwnd) return window;
    return 0;
  }

  // A DIB section of the rectangle's size, filled with the screen's pixels there.
  void MakePixels(Shown& s) {
    if (s.dib) ::DeleteObject(s.dib);
    s.dib = nullptr;
    s.bits = nullptr;
    const int32_t w = std::max<int32_t>(s.rect.Width(), 1), h = std::max<int32_t>(s.rect.Height(), 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!s.dib) return;  // the window shows nothing until a size the memory allows
    s.bits = static_cast<uint8_t*>(bits);
    s.stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    std::memset(s.bits, 0, s.stride * static_cast<size_t>(h));
    Compose(s, s.rect);
  }

  // Copies the screen's pixels of `area` (screen coordinates) into the window's DIB section.
  static void Compose(Shown& s, const TRect& area) {
    if (!s.bits) return;
    const TRect a = Intersect(area, s.rect);
    if (a.IsEmpty()) return;
    gfx::TBitmap part;
    ComposeScreen(a, part);
    const int32_t h = s.rect.Height();
    for (int32_t y = 0; y < part.Height(); ++y) {
      const int32_t row = a.top - s.rect.top + y;  // from the top
      uint8_t* d = s.bits + static_cast<size_t>(h - 1 - row) * s.stride + static_cast<size_t>(a.left - s.rect.left) * 3;
      std::memcpy(d, part.ScanLine(y), static_cast<size_t>(part.Width()) * 3);
    }
  }

  // Copies the parts (client coordinates) of the window's DIB section to the device context.
  void Blit(HDC dc, const Shown& s, const std::vector<RECT>& parts) {
    if (!dc || !s.dib) return;
    if (!memory) memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, s.dib);
    for (const RECT& r : parts)
      ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);
  }

  // What the system asks to have painted again (the window shown or uncovered): from the pixels it already has.
  void Paint(::HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    auto it = shown.find(PlatformWindowOf(hwnd));
    if (it != shown.end()) Blit(dc, it->second, {ps.rcPaint});
    ::EndPaint(hwnd, &ps);
  }

  ::HWND MakeWindow(const TRect& r) {
    ::HWND hwnd = ::CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, title.c_str(), WS_POPUP, r.left, r.top, r.Width(),
                                    r.Height(), nullptr, nullptr, instance, this);
    if (!hwnd) RaiseNoWindow();
    return hwnd;
  }

  // Gives the system the platform's windows as they are now: one system window for each visible top-level window,
  // at its place and of its size, in its stacking order, the active one active. rtl::EOSError when the system makes
  // no window for one (it is tried again at the next Sync).
  void Sync() {
    syncing = true;
    struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
    } guard{syncing};
    std::vector<HWND> visible;
    for (HWND top : GetTopLevelWindows())
      if (IsWindowVisible(top)) visible.push_back(top);
    for (auto it = shown.begin(); it != shown.end();) {
      if (std::find(visible.begin(), visible.end(), it->first) == visible.end()) {
        Drop(it->second);
        it = shown.erase(it);
      } else {
        ++it;
      }
    }
    bool restack = visible != stacking;
    for (HWND top : visible) {
      const TRect r = GetScreenRect(top);
      auto found = shown.find(top);
      if (found == shown.end()) {
        Shown made;
        made.rect = r;
        made.hwnd = MakeWindow(r);
        Shown& s = shown.emplace(top, made).first->second;
        MakePixels(s);
        ::ShowWindow(s.hwnd, SW_SHOWNOACTIVATE);
        restack = true;
        continue;
      }
      Shown& s = found->second;
      RECT now{};
      ::GetWindowRect(s.hwnd, &now);
      if (now.left != r.left || now.top != r.top || now.right != r.right || now.bottom != r.bottom)
        ::SetWindowPos(s.hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      if (s.rect != r) {
        s.rect = r;
        MakePixels(s);
        ::InvalidateRect(s.hwnd, nullptr, FALSE);
      }
    }
    if (restack) {
      // Each brought to the top in turn, the back-most first.
      for (HWND top : visible)
        ::SetWindowPos(shown[top].hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      stacking = visible;
    }
    // The platform's active window becomes the system's once it has a system window.
    const HWND nowActive = GetActiveWindow();
    if (nowActive != active) {
      auto it = shown.find(nowActive);
      if (it != shown.end()) {
        ::SetForegroundWindow(it->second.hwnd);
        active = nowActive;
      } else if (!nowActive) {
        active = 0;
      }
    }
  }

  // Sync from the loop's presentation and pump: a failure goes to the application's exception handler, as what the
  // loop's work lets out does, and the loop goes on.
  void SyncInLoop() {
    try {
      Sync();
    } catch (...) {
      HandleException();
    }
  }

  // The system activated one of our windows, or another program's.
  void Activated(::HWND hwnd, bool on, ::HWND other) {
    if (syncing) return;
    HWND window = PlatformWindowOf(hwnd);
    if (on) {
      if (window && window != GetActiveWindow()) SetActiveWindow(window);
    } else if (!PlatformWindowOf(other) && window == GetActiveWindow()) {
      SetActiveWindow(0);
    }
    active = GetActiveWindow();
  }

  // The system moved or sized a window (a pop-up: its client area is the window): its platform window follows at
  // once, before the next Sync could take the system's window back to the platform's place.
  void Placed(::HWND hwnd) {
    if (syncing) return;
    const HWND window = PlatformWindowOf(hwnd);
    if (!window) return;
    RECT now{};
    ::GetWindowRect(hwnd, &now);
    const TRect platform = GetScreenRect(window);
    if (now.left != platform.left || now.top != platform.top)
      ui::SendMessage(window, WM_MOVE, 0, MakeMouseLParam(now.left, now.top));
    if (now.right - now.left != platform.Width() || now.bottom - now.top != platform.Height())
      ui::SendMessage(window, WM_SIZE, 0, MakeMouseLParam(now.right - now.left, now.bottom - now.top));
  }

  // The platform's screen point of a mouse message's client point.
  TPoint ScreenPoint(::HWND hwnd, ::LPARAM l) const {
    auto it = shown.find(PlatformWindowOf(hwnd));
    const TPoint origin = it == shown.end() ? TPoint{} : TPoint{it->second.rect.left, it->second.rect.top};
    return {origin.x + MouseX(l), origin.y + MouseY(l)};
  }

  ::LRESULT Handle(::HWND hwnd, UINT msg, ::WPARAM w, ::LPARAM l) {
    switch (msg) {
      case WM_PAINT:
        Paint(hwnd);
        return 0;
      case WM_ERASEBKGND:
        return 1;  // the pixels cover the whole window
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: {
        if (const uint8_t vk = PlatformKey(w, l)) {
          InjectKey(vk, (static_cast<uint32_t>(l) & kKeyReleased) == 0, ScanCodeOf(l), Extended(l));
          input = true;
        }
        // Alt+F4 still closes; no other key opens the system menu or beeps.
        if (msg == WM_SYSKEYDOWN && w == VK_F4) return ::DefWindowProcW(hwnd, msg, w, l);
        return 0;
      }
      case WM_SYSCHAR:
      case WM_CHAR:
        return 0;
      case WM_MOUSEMOVE:
        InjectMouseMove(ScreenPoint(hwnd, l));
        input = true;
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        // The presses' window keeps the mouse until the last release, as the X server grabs it for its window.
        ::SetCapture(hwnd);
        InjectButton(msg == WM_LBUTTONDOWN, true, ScreenPoint(hwnd, l));
        input = true;
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        InjectButton(msg == WM_LBUTTONUP, false, ScreenPoint(hwnd, l));
        if (!(w & (MK_LBUTTON | MK_RBUTTON))) ::ReleaseCapture();
        input = true;
        return 0;
      case WM_ACTIVATE:
        Activated(hwnd, LOWORD(w) != WA_INACTIVE, reinterpret_cast<::HWND>(l));
        break;
      case WM_MOVE:
        Placed(hwnd);
        return 0;
      case WM_SIZE:
        if (w != SIZE_MINIMIZED) Placed(hwnd);
        return 0;
      case WM_CLOSE:
        closed = true;
        return 0;
      default:
        break;
    }
    return ::DefWindowProcW(hwnd, msg, w, l);
  }

  static ::LRESULT CALLBACK WindowProc(::HWND hwnd, UINT msg, ::WPARAM w, ::LPARAM l) {
    if (msg == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, msg, w, l);
    // Nothing may unwind through the system's frames: what the platform lets out goes to the application's handler.
    try {
      return self->Handle(hwnd, msg, w, l);
    } catch (...) {
      HandleException();
      return 0;
    }
  }
};

TSystemScreen::TSystemScreen(const std::string& title, const std::string& display) : impl_(std::make_unique<Impl>()) {
  if (!display.empty()) throw rtl::EOSError(rtl::AnsiString("Cannot open display ") + display.c_str());
  Impl& x = *impl_;
  x.title = Wide(title);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Impl::WindowProc;
  x.instance = static_cast<HINSTANCE>(sys::ModuleHandle(reinterpret_cast<const void*>(&Impl::WindowProc)));
  wc.hInstance = x.instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseNoWindow();
  x.Sync();
  for (auto& [window, s] : x.shown) ::UpdateWindow(s.hwnd);
}

TSystemScreen::~TSystemScreen() {
  if (GetPresenter() == this) SetPresenter(nullptr);
}

bool TSystemScreen::Closed() const { return impl_->closed; }

uintptr_t TSystemScreen::SystemWindow(HWND window) const {
  auto it = impl_->shown.find(window);
  return it == impl_->shown.end() ? 0 : reinterpret_cast<uintptr_t>(it->second.hwnd);
}

void TSystemScreen::Present(const TRegion& changed) {
  Impl& x = *impl_;
  x.SyncInLoop();
  for (auto& [window, s] : x.shown) {
    const std::vector<TRect> parts = changed.PiecesIn(s.rect);
    if (parts.empty()) continue;
    // What changed goes to the window at once, through its device context: a paint message for it would cost the
    // system an invalidation and a round of messages more, a few times the copy itself.
    std::vector<RECT> client;
    for (const TRect& r : parts) {
      Impl::Compose(s, r);
      client.push_back({r.left - s.rect.left, r.top - s.rect.top, r.right - s.rect.left, r.bottom - s.rect.top});
    }
    HDC dc = ::GetDC(s.hwnd);
    x.Blit(dc, s, client);
    ::ReleaseDC(s.hwnd, dc);
  }
}

bool TSystemScreen::PumpInput(uint32_t waitMs) {
  Impl& x = *impl_;
  x.SyncInLoop();
  if (waitMs > 0 && !::GetQueueStatus(QS_ALLINPUT))
    ::MsgWaitForMultipleObjectsEx(0, nullptr, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  x.input = false;
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      x.closed = true;
      break;
    }
    // No TranslateMessage: the platform makes the characters of its own layouts from the keys.
    ::DispatchMessageW(&msg);
  }
  return x.input;
}

}  // namespace ui
