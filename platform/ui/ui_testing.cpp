/*
 * Gives the tests a control that records what happens to it, readable names for messages, and a
 * folder for output files. TSwatch notes watched messages, paint regions and keys on their way
 * through WndProc, then lets the inherited handling run, which leads to its one-colour Paint. The
 * message log belongs to the test and must outlive the controls that write to it.
 */
#include "platform/ui/ui_testing.h"

#include <algorithm>
#include <filesystem>

#include "platform/ui/window.h"

namespace ui::testing {

std::string MessageName(uint32_t msg) {
  switch (msg) {
    case WM_PAINT: return "PAINT";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case CM_ENTER: return "ENTER";
    case CM_EXIT: return "EXIT";
    case WM_LBUTTONDOWN: return "LDOWN";
    case WM_LBUTTONUP: return "LUP";
    case WM_MOUSEMOVE: return "MOVE";
    case WM_MOUSELEAVE: return "LEAVE";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case CN_KEYDOWN: return "CN_KEYDOWN";
    case CN_SYSKEYDOWN: return "CN_SYSKEYDOWN";
    case WM_CHAR: return "CHAR";
    case WM_TIMER: return "TIMER";
    case CM_SHOWINGCHANGED: return "SHOWING";
    // A message without a name here appears in the log as its decimal number.
    default: return std::to_string(msg);
  }
}

TSwatch::TSwatch(TWinControl* parent, const char* name, TRect bounds, TColor color, TMessageLog* log)
    : TCustomControl(parent), log_(log) {
  SetName(name);
  SetControlStyle({csCaptureMouse, csClickEvents, csOpaque, csFocusOnClick});
  SetBoundsRect(bounds);
  SetColor(color);
  fill = color;
  SetTabStop(true);
  // Joins the parent last, so that a window made on joining starts with the bounds and colour set
  // above.
  SetParent(parent);
}

// Records before the inherited handling, so a message sent from within that handling is logged
// after the one that caused it.
void TSwatch::WndProc(TMessage& m) {
  if (log_ && std::find(watched.begin(), watched.end(), m.Msg) != watched.end())
    log_->push_back(std::string(Name().View()) + ":" + MessageName(m.Msg));
  if (m.Msg == WM_PAINT) paints.push_back(GetPaintRects(Handle()));
  if (m.Msg == WM_KEYDOWN) keys.push_back(m.WParam);
  TCustomControl::WndProc(m);
}

void TSwatch::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Color = ColorToRGB(fill);
  c.FillRect({-1000, -1000, 1000, 1000});  // the canvas keeps it to the paint region
}

std::string OutputPath(const std::string& name) {
  std::filesystem::path dir(ORB_TEST_OUTPUT_DIR);
  // Makes missing parent folders too, and accepts a folder that exists.
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace ui::testing
