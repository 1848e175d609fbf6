/*
 * Starts a private Xvfb process for a test and gives fixtures the means to fake input on it and
 * compare its pixels. The constructor forks the server and learns its display number through a
 * pipe; SetUp then connects to that display, or skips the test if the server did not come up.
 * Faked events go out through the fixture's own connection, and Settle lets the screen under test
 * take them in.
 */
#include "platform/ui/control.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/x11_testing.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui::testing {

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
    // Reached only when execlp fails; the parent reads 127 as Xvfb not being installed. _exit
    // leaves the test program's exit handlers and buffered output alone in the child.
    _exit(127);
  }
  // With the parent's write end closed, read reports end of file as soon as a failed child exits,
  // instead of poll waiting out its 20 seconds.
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
    // A child that has already exited keeps its status until waitpid, so the kill does not hide
    // the 127.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    problem_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb did not start";
    return;
  }
  // Set only once a number has arrived, so Running() stays false on every failure path; a 7 and a
  // newline give ":7".
  pid_ = pid;
  display_ = ":" + number;
}

TXvfb::~TXvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
}


void X11InputTest::SetUp() {
  if (!xvfb_.Running()) GTEST_SKIP() << "no X server for this test: " << xvfb_.Problem();
  input_ = XOpenDisplay(xvfb_.Display().c_str());
  ASSERT_NE(input_, nullptr);
  int event, error, major, minor;
  if (!XTestQueryExtension(input_, &event, &error, &major, &minor)) GTEST_SKIP() << "the X server lacks XTEST";
}

void X11InputTest::TearDown() {
  SetPresenter(nullptr);
  if (input_) XCloseDisplay(input_);
}

void X11InputTest::Settle(TSystemScreen& screen) {
  XSync(input_, False);
  for (int i = 0; i < 20; ++i) {
    screen.PumpInput(10);
    ProcessAllMessages();
  }
}

void X11InputTest::ClickAt(gfx::TPoint p) {
  XTestFakeMotionEvent(input_, DefaultScreen(input_), p.x, p.y, 0);
  XTestFakeButtonEvent(input_, 1, True, 0);
  XTestFakeButtonEvent(input_, 1, False, 0);
}

void X11InputTest::Touch(const TControl& c) { ClickAt(c.ClientToScreen({c.Width() / 2, c.Height() / 2})); }

void X11InputTest::PressKeycode(KeyCode code) {
  XTestFakeKeyEvent(input_, code, True, 0);
  XTestFakeKeyEvent(input_, code, False, 0);
}

// Zero means an exact match, so an unreadable window answers -1 and cannot pass for one.
int PixelsDiffering(Display* display, uintptr_t window, const gfx::TBitmap& expected) {
  if (!window) return -1;
  XImage* shot = XGetImage(display, static_cast<::Window>(window), 0, 0, static_cast<unsigned>(expected.Width()),
                           static_cast<unsigned>(expected.Height()), AllPlanes, ZPixmap);
  if (!shot) return -1;
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const unsigned long p = XGetPixel(shot, x, y);
      differing += gfx::RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)) !=
                   expected.Pixel(x, y);
    }
  XDestroyImage(shot);
  return differing;
}

}  // namespace ui::testing
