#include "platform/ui/ui_testing.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  SetParent(parent);
}

void TSwatch::WndProc(TMessage& m) {
  if (log_ && std::find(watched.begin(), watched.end(), m.Msg) != watched.end())
    log_->push_back(std::string(Name().View()) + ":" + MessageName(m.Msg));
  if (m.Msg == WM_PAINT) paints.push_back(GetPaintRects(Handle()));
  TCustomControl::WndProc(m);
}

void TSwatch::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Color = ColorToRGB(fill);
  c.FillRect({-1000, -1000, 1000, 1000});  // the canvas keeps it to the paint region
}

TXvfb::TXvfb(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    problem_ = "no pipe for Xvfb";
    return;
  }
  std::string fd = std::to_string(fds[1]);
  std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) dup2(devnull, 1), dup2(devnull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    problem_ = "cannot start Xvfb";
    return;
  }
  // Xvfb writes its display number once it listens.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char ch;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    problem_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb did not start";
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

TXvfb::~TXvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
}

std::string OutputPath(const std::string& name) {
  std::filesystem::path dir(ORB_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace ui::testing
