// The X11 screen: one X window of the screen's size, at (0, 0), shows the whole screen.
#include "platform/ui/systemscreen.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// Names have at most four characters, the length of an XKB key name. Several names may share one
// virtual key, as both Shift keys do here.
struct KeyName {
  const char* name;
  uint8_t vk;
};

// Physical keys by their XKB names (a PC keyboard's places; the layout does not change them).
constexpr KeyName kKeyNames[] = {
    {"TLDE", VK_OEM_3},   {"AE01", '1'},          {"AE02", '2'},          {"AE03", '3'},        {"AE04", '4'},
    {"AE05", '5'},        {"AE06", '6'},          {"AE07", '7'},          {"AE08", '8'},        {"AE09", '9'},
    {"AE10", '0'},        {"AE11", VK_OEM_MINUS}, {"AE12", VK_OEM_PLUS},  {"AD01", 'Q'},        {"AD02", 'W'},
    {"AD03", 'E'},        {"AD04", 'R'},          {"AD05", 'T'},          {"AD06", 'Y'},        {"AD07", 'U'},
    {"AD08", 'I'},        {"AD09", 'O'},          {"AD10", 'P'},          {"AD11", VK_OEM_4},   {"AD12", VK_OEM_6},
    {"AC01", 'A'},        {"AC02", 'S'},          {"AC03", 'D'},          {"AC04", 'F'},        {"AC05", 'G'},
    {"AC06", 'H'},        {"AC07", 'J'},          {"AC08", 'K'},          {"AC09", 'L'},        {"AC10", VK_OEM_1},
    {"AC11", VK_OEM_7},   {"BKSL", VK_OEM_5},     {"AB01", 'Z'},          {"AB02", 'X'},        {"AB03", 'C'},
    {"AB04", 'V'},        {"AB05", 'B'},          {"AB06", 'N'},          {"AB07", 'M'},        {"AB08", VK_OEM_COMMA},
    {"AB09", VK_OEM_PERIOD}, {"AB10", VK_OEM_2},  {"SPCE", VK_SPACE},     {"RTRN", VK_RETURN},  {"TAB", VK_TAB},
    {"BKSP", VK_BACK},    {"ESC", VK_ESCAPE},     {"FK01", VK_F1},        {"FK02", 0x71},       {"FK03", 0x72},
    {"FK04", 0x73},       {"FK05", 0x74},         {"FK06", 0x75},         {"FK07", 0x76},       {"FK08", 0x77},
    {"FK09", 0x78},       {"FK10", VK_F10},       {"FK11", VK_F11},       {"FK12", VK_F12},     {"UP", VK_UP},
    {"DOWN", VK_DOWN},    {"LEFT", VK_LEFT},      {"RGHT", VK_RIGHT},     {"HOME", VK_HOME},    {"END", VK_END},
    {"PGUP", VK_PRIOR},   {"PGDN", VK_NEXT},      {"INS", VK_INSERT},     {"DELE", VK_DELETE},  {"LALT", VK_MENU},
    {"RALT", VK_MENU},    {"LFSH", VK_SHIFT},     {"RTSH", VK_SHIFT},     {"LCTL", VK_CONTROL}, {"RCTL", VK_CONTROL},
    {"CAPS", VK_CAPITAL}, {"NMLK", VK_NUMLOCK},   {"KPAD", VK_ADD},       {"KPSU", VK_SUBTRACT}, {"KPMU", VK_MULTIPLY},
    {"KPDV", VK_DIVIDE},  {"KPEN", VK_RETURN},
};

// The numeric pad: its key with Num Lock on, and with it off.
struct PadKey {
  const char* name;
  uint8_t on;
  uint8_t off;
};
constexpr PadKey kPadKeys[] = {{"KP0", VK_NUMPAD0, VK_INSERT},     {"KP1", VK_NUMPAD1, VK_END},
                               {"KP2", VK_NUMPAD0 + 2, VK_DOWN},   {"KP3", VK_NUMPAD0 + 3, VK_NEXT},
                               {"KP4", VK_NUMPAD0 + 4, VK_LEFT},   {"KP5", VK_NUMPAD0 + 5, 0x0C},
                               {"KP6", VK_NUMPAD0 + 6, VK_RIGHT},  {"KP7", VK_NUMPAD0 + 7, VK_HOME},
                               {"KP8", VK_NUMPAD0 + 8, VK_UP},     {"KP9", VK_NUMPAD9, VK_PRIOR},
                               {"KPDL", VK_DECIMAL, VK_DELETE}};

// An XKB name of the full four characters has no terminating zero, so strnlen bounds the read.
// Shorter names are padded with zeros: "UP" compares as two characters.
bool SameName(const char (&xkb)[XkbKeyNameLength], const char* name) {
  return std::string_view(xkb, strnlen(xkb, XkbKeyNameLength)) == name;
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16, 0xFF00 gives 8. A mask
// of zero gives 0, where the loop without its first test would not end.
int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

}  // namespace

// The connection, the window and a copy of the screen in the server's pixel layout. The
// constructor fills it in order, Put writes the pixels, and PumpInput reads the key tables.
struct TSystemScreen::Impl {
  Display* display = nullptr;
  // Set when the window manager asks to close. The window and the connection stay open until the
  // destructor runs.
  bool closed = false;
  ::Window window = 0;
  Atom deleteWindow = 0;
  // Points into the buffer of `pixels` and has no copy of its own, so that vector must not be
  // resized while the image exists.
  XImage* image = nullptr;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  int redShift = 16, greenShift = 8, blueShift = 0;
  // Indexed by X keycode; 0 means that the key is unknown and its events are dropped.
  uint8_t keyVk[256] = {};
  // A nonzero padOn marks a key of the numeric pad and takes precedence over keyVk.
  uint8_t padOn[256] = {}, padOff[256] = {};

  // Finds the virtual key of each keycode once, by comparing the server's key names with the two
  // tables, so that PumpInput needs a lookup only.
  void ReadKeyNames() {
    XkbDescPtr desc = XkbGetMap(display, 0, XkbUseCoreKbd);
    // Without a keyboard map the tables stay zero, and PumpInput then passes on no keys.
    if (!desc) return;
    if (XkbGetNames(display, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
      // The server gives the range of keycodes; the test against 256 keeps the index inside the
      // arrays.
      for (int code = desc->min_key_code; code <= desc->max_key_code && code < 256; ++code) {
        const auto& name = desc->names->keys[code].name;
        for (const KeyName& k : kKeyNames)
          if (SameName(name, k.name)) keyVk[code] = k.vk;
        for (const PadKey& k : kPadKeys)
          if (SameName(name, k.name)) padOn[code] = k.on, padOff[code] = k.off;
      }
    }
    // Frees the names along with the map, so nothing may keep a pointer into them.
    XkbFreeKeyboard(desc, XkbAllComponentsMask, True);
  }

  // Brings one area of the screen up to date: clips it, has it composed, converts it into `pixels`
  // and queues the same rectangle for the server. Sending it off is left to the caller.
  void Put(const TRect& area) {
    // The clip keeps the writes below inside `pixels`; an area wholly off the screen ends at the
    // next line.
    TRect a = Intersect(area, gfx::Rect(0, 0, width, height));
    if (a.IsEmpty()) return;
    gfx::TBitmap part;
    ComposeScreen(a, part);
    for (int32_t y = 0; y < part.Height(); ++y) {
      const uint8_t* s = part.ScanLine(y);
      // The bitmap starts at the area's corner, the buffer at the screen's. With a width of 800,
      // left 5 and top 2, the first pixel goes to 2 * 800 + 5 = 1605.
      uint32_t* d = pixels.data() + static_cast<size_t>(a.top + y) * width + a.left;
      // The source has three bytes a pixel in the order blue, green, red. With shifts 16, 8 and 0
      // the bytes C8 5A 1E become 0x1E5AC8.
      for (int32_t x = 0; x < part.Width(); ++x, s += 3)
        d[x] = uint32_t{s[2]} << redShift | uint32_t{s[1]} << greenShift | uint32_t{s[0]} << blueShift;
    }
    XPutImage(display, window, DefaultGC(display, DefaultScreen(display)), image, a.left, a.top, a.left, a.top,
              static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()));
  }
};

TSystemScreen::TSystemScreen(const std::string& title, const std::string& displayName)
    : impl_(std::make_unique<Impl>()) {
  Impl& x = *impl_;
  // A null name makes Xlib take the display from the DISPLAY environment variable.
  x.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!x.display) throw rtl::EOSError(rtl::AnsiString("Cannot open X display ") + displayName.c_str());
  int screen = DefaultScreen(x.display);
  TRect r = ScreenRect();
  x.width = r.Width();
  x.height = r.Height();
  x.window = XCreateSimpleWindow(x.display, RootWindow(x.display, screen), 0, 0, static_cast<unsigned>(x.width),
                                 static_cast<unsigned>(x.height), 0, BlackPixel(x.display, screen),
                                 BlackPixel(x.display, screen));
  XStoreName(x.display, x.window, title.c_str());
  XSizeHints hints{};
  // Equal minimum and maximum sizes ask the window manager not to resize the window, whose pixel
  // buffer has a fixed size.
  hints.flags = PPosition | PMinSize | PMaxSize;
  hints.min_width = hints.max_width = x.width;
  hints.min_height = hints.max_height = x.height;
  XSetWMNormalHints(x.display, x.window, &hints);
  // With this protocol set, closing the window arrives as a ClientMessage in PumpInput; without it
  // the window manager may cut the connection.
  x.deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x.display, x.window, &x.deleteWindow, 1);
  XSelectInput(x.display, x.window,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | StructureNotifyMask);
  Visual* visual = DefaultVisual(x.display, screen);
  x.redShift = Shift(visual->red_mask);
  x.greenShift = Shift(visual->green_mask);
  x.blueShift = Shift(visual->blue_mask);
  // Must come before XCreateImage, which takes the address of this buffer. The 0 at the end of
  // that call lets Xlib work out the row length.
  x.pixels.assign(static_cast<size_t>(x.width) * x.height, 0);
  x.image = XCreateImage(x.display, visual, static_cast<unsigned>(DefaultDepth(x.display, screen)), ZPixmap, 0,
                         reinterpret_cast<char*>(x.pixels.data()), static_cast<unsigned>(x.width),
                         static_cast<unsigned>(x.height), 32, 0);
  x.ReadKeyNames();
  XMapWindow(x.display, x.window);
  // Focus can be set only on a viewable window; the server answers an earlier request with an
  // error. The mask takes just structure events from the queue, so an Expose stays there for
  // PumpInput.
  for (XEvent e;;) {
    XWindowEvent(x.display, x.window, StructureNotifyMask, &e);
    if (e.type == MapNotify) break;
  }
  // Without a window manager nobody gives the new window the keyboard.
  XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
  x.Put(ScreenRect());
  // Waits until the server has handled the requests; False keeps the events that came in
  // meanwhile.
  XSync(x.display, False);
}

TSystemScreen::~TSystemScreen() {
  // Comes first, so that no presenter is left pointing at a destroyed screen.
  if (GetPresenter() == this) SetPresenter(nullptr);
  impl_->image->data = nullptr;  // the pixels are the vector's
  // XDestroyImage frees the data it finds as well as the structure; with the pointer cleared it
  // frees the structure alone.
  XDestroyImage(impl_->image);
  XDestroyWindow(impl_->display, impl_->window);
  XCloseDisplay(impl_->display);
}

bool TSystemScreen::Closed() const { return impl_->closed; }

// Visible top-level windows share the one X window; a child, or a hidden window, gives 0.
uintptr_t TSystemScreen::SystemWindow(HWND window) const {
  return GetTopLevel(window) == window && IsWindowVisible(window) ? impl_->window : 0;
}

// Queues the changed rectangles one by one and flushes once at the end.
void TSystemScreen::Present(const TRegion& changed) {
  for (const TRect& r : changed.Rects()) impl_->Put(r);
  XFlush(impl_->display);
}

// Takes what the server has sent, waiting up to waitMs when nothing is there, and injects keys,
// buttons and moves. True means that something was injected; an Expose or a close request alone
// gives false.
bool TSystemScreen::PumpInput(uint32_t waitMs) {
  Impl& x = *impl_;
  // Events that Xlib has already read no longer show on the socket, so its queue is asked before
  // poll. A timeout simply leads to an empty loop below.
  if (!XPending(x.display) && waitMs > 0) {
    pollfd p{ConnectionNumber(x.display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(waitMs));
  }
  bool input = false;
  // XPending also flushes the output when its queue is empty, which sends what an Expose has
  // drawn.
  while (XPending(x.display)) {
    XEvent e;
    XNextEvent(x.display, &e);
    switch (e.type) {
      case Expose:
        // The window's corner is the screen's, so window coordinates serve as screen coordinates
        // unchanged.
        x.Put(gfx::Bounds(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
        break;
      case KeyPress:
      case KeyRelease: {
        unsigned code = e.xkey.keycode & 0xFF;
        uint8_t vk = x.keyVk[code];
        // Mod2 is read as Num Lock: KP1 gives VK_NUMPAD1 with it and VK_END without.
        if (x.padOn[code]) vk = (e.xkey.state & Mod2Mask) ? x.padOn[code] : x.padOff[code];
        if (!vk) break;
        // A release that the server pairs with a press at the same moment is its auto-repeat: keep the key down.
        if (e.type == KeyRelease && XPending(x.display)) {
          XEvent next;
          // XPeekEvent blocks on an empty queue, hence the XPending test before it. The press
          // stays queued and is injected next, so a held key gives repeated downs with no up
          // between.
          XPeekEvent(x.display, &next);
          if (next.type == KeyPress && next.xkey.keycode == e.xkey.keycode && next.xkey.time == e.xkey.time) break;
        }
        // X keycodes lie 8 above the scan codes: keycode 24 passes on 16. Codes up to 8 give 0.
        InjectKey(vk, e.type == KeyPress, static_cast<uint8_t>(code > 8 ? code - 8 : 0));
        input = true;
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        // The middle button and the wheel, which X reports as further buttons, are passed over.
        if (e.xbutton.button == Button1 || e.xbutton.button == Button3) {
          InjectButton(e.xbutton.button == Button1, e.type == ButtonPress, {e.xbutton.x, e.xbutton.y});
          input = true;
        }
        break;
      case MotionNotify:
        InjectMouseMove({e.xmotion.x, e.xmotion.y});
        input = true;
        break;
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == x.deleteWindow) x.closed = true;
        break;
      default:
        break;
    }
  }
  return input;
}

}  // namespace ui
