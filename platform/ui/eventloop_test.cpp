#include "platform/ui/eventloop.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace ui {
namespace {

using testing::TManualClock;
using testing::TMessageLog;
using testing::TSwatch;

// Records key and character messages with their parameters; answers CN_KEYDOWN for F2.
class TKeyProbe : public TSwatch {
  ORB_CLASS(TKeyProbe, TSwatch)

 public:
  using TSwatch::TSwatch;
  std::vector<TMessage> got;
  void WndProc(TMessage& m) override {
    bool key = (m.Msg >= WM_KEYDOWN && m.Msg <= WM_SYSCHAR) || (m.Msg >= CN_KEYDOWN && m.Msg <= CN_SYSCHAR);
    if (key) got.push_back(m);
    if (m.Msg == CN_KEYDOWN && m.WParam == VK_F2) {
      m.Result = 1;
      return;
    }
    TSwatch::WndProc(m);
  }
};

struct LoopScene {
  TManualClock clock;
  TMessageLog log;
  TForm form;
  TKeyProbe* probe;
  LoopScene() {
    form.SetBounds(0, 0, 300, 200);
    probe = new TKeyProbe(&form, "K", gfx::Rect(20, 20, 120, 80), gfx::clWhite, &log);
    form.Show();
    probe->SetFocus();
    ProcessAllMessages();
    log.clear();
  }
};

TEST(EventLoop, ATimerOfOneSecondFiresOncePerSecondOfTheClock) {
  LoopScene s;
  s.probe->watched = {WM_TIMER};
  ASSERT_EQ(SetTimer(s.probe->Handle(), 6, 1000), 6u);
  for (int step = 0; step < 100; ++step) {  // ten seconds in steps of 100 ms
    s.clock.Advance(100);
    ProcessMessages();
  }
  EXPECT_EQ(s.log.size(), 10u);
  // A loop that comes late gets one message, not a backlog.
  s.clock.Advance(5000);
  ProcessAllMessages();
  EXPECT_EQ(s.log.size(), 11u);
  EXPECT_TRUE(KillTimer(s.probe->Handle(), 6));
  s.clock.Advance(3000);
  ProcessAllMessages();
  EXPECT_EQ(s.log.size(), 11u);
  EXPECT_FALSE(KillTimer(s.probe->Handle(), 6));
  EXPECT_EQ(GetTickCount(), s.clock.Now());
}

TEST(EventLoop, KeysArriveAsVirtualKeysWithNotificationFirstAndCharacters) {
  LoopScene s;
  PressKey('A');
  KeyDown(VK_SHIFT);
  PressKey('A');
  KeyUp(VK_SHIFT);
  PressKey(VK_F2);  // taken by its notification
  ProcessAllMessages();
  std::vector<std::pair<uint32_t, WPARAM>> seen;
  for (const TMessage& m : s.probe->got) seen.emplace_back(m.Msg, m.WParam);
  using P = std::pair<uint32_t, WPARAM>;
  EXPECT_EQ(seen, (std::vector<P>{P(CN_KEYDOWN, 'A'),         P(WM_KEYDOWN, 'A'),     P(CN_CHAR, 'a'),  P(WM_CHAR, 'a'),
                                  P(CN_KEYUP, 'A'),           P(WM_KEYUP, 'A'),       P(CN_KEYDOWN, VK_SHIFT),
                                  P(WM_KEYDOWN, VK_SHIFT),    P(CN_KEYDOWN, 'A'),     P(WM_KEYDOWN, 'A'),
                                  P(CN_CHAR, 'A'),  P(WM_CHAR, 'A'),            P(CN_KEYUP, 'A'),       P(WM_KEYUP, 'A'),
                                  P(CN_KEYUP, VK_SHIFT),      P(WM_KEYUP, VK_SHIFT),  P(CN_KEYDOWN, VK_F2),
                                  P(CN_KEYUP, VK_F2),         P(WM_KEYUP, VK_F2)}));
  EXPECT_EQ(KeyRepeatCount(s.probe->got[1].LParam), 1);
  EXPECT_FALSE(KeyAltDown(s.probe->got[1].LParam));

  // With Alt held: system keys with the Alt flag, and the key state says so while they are handled.
  s.probe->got.clear();
  bool altSeen = false;
  KeyDown(VK_MENU);
  PressKey(VK_NUMPAD1);
  KeyUp(VK_MENU);
  ProcessAllMessages();
  for (const TMessage& m : s.probe->got)
    if (m.Msg == WM_SYSKEYDOWN && m.WParam == VK_NUMPAD1) altSeen = KeyAltDown(m.LParam);
  EXPECT_TRUE(altSeen);
  EXPECT_EQ(s.probe->got.front().Msg, CN_SYSKEYDOWN);
  EXPECT_EQ(s.probe->got.back().Msg, WM_SYSKEYUP);
  EXPECT_EQ(s.probe->got.back().WParam, VK_MENU);
  EXPECT_FALSE(KeyHeld(VK_MENU));

  // Caps Lock toggles; the toggle bit follows each press.
  PressKey(VK_CAPITAL);
  ProcessAllMessages();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  s.probe->got.clear();
  TypeText("b");
  ProcessAllMessages();
  EXPECT_EQ(s.probe->got[3].WParam, static_cast<WPARAM>('B'));
  PressKey(VK_CAPITAL);
  ProcessAllMessages();
}

// Throws from the handling of the messages it is told to, then goes on as a swatch.
class TThrower : public TSwatch {
  ORB_CLASS(TThrower, TSwatch)

 public:
  using TSwatch::TSwatch;
  uint32_t throwOn = 0;
  int handled = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == throwOn) throw rtl::EConvertError("'12345000000' is not a valid integer value");
    if (m.Msg == WM_USER + 2) throw rtl::EAbort();
    if (m.Msg == WM_USER + 3) throw 42;
    if (m.Msg == WM_USER + 1) ++handled;
    TSwatch::WndProc(m);
  }
};

TEST(EventLoop, AnExceptionFromAHandlerGoesToTheApplicationsHandlerAndTheLoopGoesOn) {
  LoopScene s;
  auto* thrower = new TThrower(&s.form, "T", gfx::Rect(150, 20, 250, 80), gfx::clWhite);
  std::vector<std::string> reported;
  SetExceptionHandler([&](const TLoopException& e) { reported.push_back(e.className.ToStd() + ": " + e.message.ToStd()); });
  // A posted message, a key, a timer and a paint, each with the messages after it.
  for (uint32_t msg : {uint32_t{WM_USER}, uint32_t{WM_KEYDOWN}, uint32_t{WM_TIMER}, uint32_t{WM_PAINT}}) {
    reported.clear();
    thrower->throwOn = msg;
    thrower->handled = 0;
    if (msg == WM_KEYDOWN) thrower->SetFocus();
    PostMessage(thrower->Handle(), WM_USER);
    KeyDown('A');
    SetTimer(thrower->Handle(), 1, 10);
    thrower->Invalidate();
    PostMessage(thrower->Handle(), WM_USER + 1);
    s.clock.Advance(10);
    ProcessAllMessages();
    KillTimer(thrower->Handle(), 1);
    EXPECT_EQ(reported, std::vector<std::string>{"EConvertError: '12345000000' is not a valid integer value"}) << msg;
    EXPECT_EQ(thrower->handled, 1) << msg;
    KeyUp('A');
    thrower->throwOn = 0;
    ProcessAllMessages();
  }
  // The silent abort reaches nobody; what is not the platform's arrives by its class; a handler that throws in turn
  // does not end the loop either.
  reported.clear();
  PostMessage(thrower->Handle(), WM_USER + 2);
  PostMessage(thrower->Handle(), WM_USER + 3);
  ProcessAllMessages();
  EXPECT_EQ(reported, std::vector<std::string>{"Exception: Unknown exception"});
  SetExceptionHandler([](const TLoopException&) { throw rtl::EInvalidOperation("the handler failed"); });
  thrower->handled = 0;
  PostMessage(thrower->Handle(), WM_USER + 3);
  PostMessage(thrower->Handle(), WM_USER + 1);
  ::testing::internal::CaptureStderr();
  ProcessAllMessages();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "EInvalidOperation: the handler failed\n");
  EXPECT_EQ(thrower->handled, 1);
  // Without a handler of the program's, the platform's own writes the message to the standard error stream.
  SetExceptionHandler(nullptr);
  thrower->throwOn = WM_USER;
  PostMessage(thrower->Handle(), WM_USER);
  ::testing::internal::CaptureStderr();
  ProcessAllMessages();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "EConvertError: '12345000000' is not a valid integer value\n");
}

TEST(EventLoop, MouseCaptureClicksAndLeave) {
  LoopScene s;
  s.probe->watched = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE};
  Click({50, 50});
  ProcessAllMessages();
  EXPECT_EQ(s.probe->clicks, 1);
  EXPECT_EQ(s.log, (TMessageLog{"K:LDOWN", "K:LUP"}));
  // Press inside, move out, release outside: the release still comes (captured), after the leave; no click.
  s.log.clear();
  Drag({50, 50}, {200, 150});
  ProcessAllMessages();
  EXPECT_EQ(s.log, (TMessageLog{"K:LDOWN", "K:LEAVE", "K:LUP"}));
  EXPECT_EQ(s.probe->clicks, 1);
  EXPECT_EQ(GetCapture(), 0u);
}

TEST(EventLoop, TheCaretBlinksOverTheScreen) {
  LoopScene s;
  HWND h = s.probe->Handle();
  ASSERT_TRUE(CreateCaret(h, 2, 10));
  SetCaretPos(5, 5);
  TRect where;
  EXPECT_FALSE(CaretShowing(where));  // created hidden
  ShowCaret(h);
  ASSERT_TRUE(CaretShowing(where));
  EXPECT_EQ(where, gfx::Rect(25, 25, 27, 35));
  gfx::TBitmap shot = Screenshot();
  EXPECT_EQ(shot.Pixel(25, 25), gfx::clBlack);  // white inverted
  EXPECT_EQ(shot.Pixel(27, 25), gfx::clWhite);
  EXPECT_EQ(ScreenBitmap().Pixel(25, 25), gfx::clWhite);  // not painted into the screen bitmap
  s.clock.Advance(GetCaretBlinkTime());
  ProcessMessages();
  EXPECT_FALSE(CaretShowing(where));
  EXPECT_EQ(Screenshot().Pixel(25, 25), gfx::clWhite);
  s.clock.Advance(GetCaretBlinkTime());
  ProcessMessages();
  EXPECT_TRUE(CaretShowing(where));
  HideCaret(h);
  EXPECT_FALSE(CaretShowing(where));
  ShowCaret(h);
  EXPECT_TRUE(CaretShowing(where));
  SaveScreenshot(h, testing::OutputPath("caret.png").c_str());
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(CaretShowing(where));
}

}  // namespace
}  // namespace ui
