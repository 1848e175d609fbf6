/*
 * Drives the real Windows desktop for tests: fakes keyboard and mouse input, acts on system
 * windows and reads back the pixels on show. The fixture skips a test when the desktop cannot be
 * read, and takes the presenter away afterwards. Input and close requests are handled later by the
 * message loop, so a test calls Settle before it checks their effects.
 */
#include "platform/ui/win32_testing.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/system.h"
#include "platform/ui/eventloop.h"

// After our headers: windows.h's macros would rename theirs.
#include <windows.h>

namespace ui::testing {

bool SystemScreenUsable(std::string& reason) {
  if (sys::RunningUnderWine()) {
    wchar_t display[64];
    // Zero means that the variable is missing or empty. A value too long for the buffer returns
    // the size it needs, which still counts as set.
    if (::GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) {
      reason = "no display for this test: under Wine, windows show through Wine's X11 driver on the Xvfb that "
               "scripts/wine-session starts (DISPLAY is not set)";
      return false;
    }
  }
  HDC desktop = ::GetDC(nullptr);
  // CLR_INVALID stands both for a missing device context and for a pixel that cannot be read, so
  // one test below covers the two.
  const COLORREF pixel = desktop ? ::GetPixel(desktop, 0, 0) : CLR_INVALID;
  if (desktop) ::ReleaseDC(nullptr, desktop);
  if (pixel == CLR_INVALID) {
    reason = "no desktop for this test: its pixels cannot be read";
    return false;
  }
  return true;
}

void Win32InputTest::SetUp() {
  std::string reason;
  // A skip in SetUp keeps the test's body from running; TearDown still runs.
  if (!SystemScreenUsable(reason)) GTEST_SKIP() << reason;
}

void Win32InputTest::TearDown() { SetPresenter(nullptr); }

// Runs a fixed 20 rounds, since input may lead to more messages. With nothing arriving, the waits
// add up to about 200 ms.
void Win32InputTest::Settle(TSystemScreen& screen) {
  for (int i = 0; i < 20; ++i) {
    screen.PumpInput(10);
    ProcessAllMessages();
  }
}

void Win32InputTest::ClickAt(gfx::TPoint p) { SendClick(p); }

void Win32InputTest::Touch(const TControl& c) { ClickAt(c.ClientToScreen({c.Width() / 2, c.Height() / 2})); }

namespace {
void Send(INPUT input) { ::SendInput(1, &input, sizeof(input)); }
}  // namespace

void SendScanCode(uint8_t scan, bool down, bool extended) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wScan = scan;
  // With KEYEVENTF_SCANCODE the system ignores wVk and finds the key from the scan code.
  in.ki.dwFlags = KEYEVENTF_SCANCODE | (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  Send(in);
}

void PressScanCode(uint8_t scan, bool extended) {
  SendScanCode(scan, true, extended);
  SendScanCode(scan, false, extended);
}

void PressProgramKey(uint8_t virtualKey, uint8_t scan) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = virtualKey;
  in.ki.wScan = scan;
  Send(in);
  // The same record serves for the release, so both events carry the same key and scan code.
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  Send(in);
}

// Gives 0 when the layout has no scan code for the key.
uint8_t ScanCodeOf(uint8_t virtualKey) {
  return static_cast<uint8_t>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
}

void SendClick(gfx::TPoint p) {
  // Absolute positions run from 0 to 65535 over the desktop.
  const int w = std::max(::GetSystemMetrics(SM_CXSCREEN), 2), h = std::max(::GetSystemMetrics(SM_CYSCREEN), 2);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Adding half the width rounds to the nearest step: on a desktop 1024 wide, 290 becomes (290 *
  // 65536 + 512) / 1024 = 18560, which maps back to 290.
  in.mi.dx = static_cast<LONG>((p.x * 65536 + w / 2) / w);
  in.mi.dy = static_cast<LONG>((p.y * 65536 + h / 2) / h);
  // The move goes first because the button events carry no new position and act where the pointer
  // is.
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Send(in);
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  Send(in);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Send(in);
}

namespace {
::HWND Hwnd(uintptr_t systemWindow) { return reinterpret_cast<::HWND>(systemWindow); }
}  // namespace

TRect SystemWindowRect(uintptr_t systemWindow) {
  RECT r{};
  // A window that is gone gives an empty rectangle.
  if (!::GetWindowRect(Hwnd(systemWindow), &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

bool SystemWindowExists(uintptr_t systemWindow) { return systemWindow && ::IsWindow(Hwnd(systemWindow)); }

uintptr_t ForegroundSystemWindow() { return reinterpret_cast<uintptr_t>(::GetForegroundWindow()); }

void ActivateSystemWindow(uintptr_t systemWindow) { ::SetForegroundWindow(Hwnd(systemWindow)); }

void PlaceSystemWindow(uintptr_t systemWindow, const TRect& r) {
  ::SetWindowPos(Hwnd(systemWindow), nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Posted, not sent: the call returns before the window has seen the request.
void CloseSystemWindow(uintptr_t systemWindow) { ::PostMessageW(Hwnd(systemWindow), WM_CLOSE, 0, 0); }

gfx::TBitmap SystemWindowPixels(uintptr_t systemWindow) {
  gfx::TBitmap pixels;
  const auto hwnd = reinterpret_cast<::HWND>(systemWindow);
  RECT client{};
  if (!hwnd || !::GetClientRect(hwnd, &client)) return pixels;
  // Client coordinates start at 0, so the origin is turned into a desktop position for the copy
  // below.
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return pixels;
  HDC desktop = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(desktop);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as the platform's bitmaps keep their rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib) {
    HGDIOBJ old = ::SelectObject(memory, dib);
    // GDI may batch its drawing, so the flush after the copy must come before the bits are read
    // through the pointer.
    if (::BitBlt(memory, 0, 0, w, h, desktop, origin.x, origin.y, SRCCOPY)) {
      ::GdiFlush();
      pixels.SetSize(w, h);
      // Rows of a DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride
      // of 16.
      const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
      // ScanLine counts from the top while the DIB's memory starts at the bottom: with h = 100,
      // row 0 comes from row 99.
      for (int y = 0; y < h; ++y)
        std::memcpy(pixels.ScanLine(y), static_cast<const uint8_t*>(bits) + static_cast<size_t>(h - 1 - y) * stride,
                    static_cast<size_t>(w) * 3);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, desktop);
  return pixels;
}

// Unreadable pixels come back as an empty bitmap, which the size test turns into -1. A window
// larger than `expected` is accepted, and the rest of it is not compared.
int PixelsDiffering(uintptr_t systemWindow, const gfx::TBitmap& expected) {
  const gfx::TBitmap shown = SystemWindowPixels(systemWindow);
  if (shown.Width() < expected.Width() || shown.Height() < expected.Height()) return -1;
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) differing += shown.Pixel(x, y) != expected.Pixel(x, y);
  return differing;
}

}  // namespace ui::testing
