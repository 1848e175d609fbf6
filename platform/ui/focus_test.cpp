#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/ui_testing.h"

namespace ui {
namespace {

using testing::TMessageLog;
using testing::TSwatch;

// A form with A, B, C in tab order, a panel P holding D, and E without a tab stop.
struct FocusScene {
  TMessageLog log;
  TForm form;
  TSwatch *a, *b, *c, *p, *d, *e;
  FocusScene() {
    form.SetBounds(0, 0, 400, 300);
    a = new TSwatch(&form, "A", gfx::Rect(10, 10, 60, 60), gfx::clRed, &log);
    c = new TSwatch(&form, "C", gfx::Rect(70, 10, 120, 60), gfx::clGreen, &log);
    b = new TSwatch(&form, "B", gfx::Rect(130, 10, 180, 60), gfx::clBlue, &log);
    b->SetTabOrder(1);  // A, B, C in tab order although C was made before B
    p = new TSwatch(&form, "P", gfx::Rect(10, 100, 200, 200), gfx::clSilver, &log);
    p->SetControlStyle({csAcceptsControls, csOpaque});
    p->SetTabStop(false);
    d = new TSwatch(p, "D", gfx::Rect(10, 10, 60, 60), gfx::clNavy, &log);
    e = new TSwatch(&form, "E", gfx::Rect(250, 10, 300, 60), gfx::clOlive, &log);
    e->SetTabStop(false);
    for (TSwatch* s : {a, b, c, p, d, e}) s->watched = {WM_SETFOCUS, WM_KILLFOCUS, CM_ENTER, CM_EXIT};
    form.Show();
    ProcessAllMessages();
    log.clear();
  }
};

TEST(Focus, TabMovesAmongTabStopsInTabOrderWithEnterAndExitInOrder) {
  FocusScene s;
  EXPECT_EQ(s.a->TabOrder(), 0);
  EXPECT_EQ(s.b->TabOrder(), 1);
  EXPECT_EQ(s.c->TabOrder(), 2);
  s.a->SetFocus();
  ProcessAllMessages();
  EXPECT_EQ(s.log, (TMessageLog{"A:SETFOCUS", "A:ENTER"}));
  EXPECT_EQ(s.form.ActiveControl(), s.a);
  s.log.clear();

  PressKey(VK_TAB);
  ProcessAllMessages();
  EXPECT_EQ(s.log, (TMessageLog{"A:KILLFOCUS", "B:SETFOCUS", "A:EXIT", "B:ENTER"}));
  EXPECT_TRUE(s.b->Focused());
  EXPECT_EQ(s.form.ActiveControl(), s.b);

  // C, then D inside the panel (the panel has no tab stop), then around to A; Shift+Tab goes back.
  std::vector<TSwatch*> seen;
  for (int i = 0; i < 3; ++i) {
    PressKey(VK_TAB);
    ProcessAllMessages();
    seen.push_back(static_cast<TSwatch*>(s.form.ActiveControl()));
  }
  EXPECT_EQ(seen, (std::vector<TSwatch*>{s.c, s.d, s.a}));
  KeyDown(VK_SHIFT);
  PressKey(VK_TAB);
  KeyUp(VK_SHIFT);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.d);

  // Leaving D for E exits D and then its panel; arrows move among the tab stops as Tab does, so past E, which
  // can hold the focus but has no tab stop.
  s.log.clear();
  s.e->SetFocus();
  ProcessAllMessages();
  EXPECT_EQ(s.log, (TMessageLog{"D:KILLFOCUS", "E:SETFOCUS", "D:EXIT", "P:EXIT", "E:ENTER"}));
  s.log.clear();
  s.d->SetFocus();
  EXPECT_EQ(s.log, (TMessageLog{"E:KILLFOCUS", "D:SETFOCUS", "E:EXIT", "P:ENTER", "D:ENTER"}));
  PressKey(VK_DOWN);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.a);
  PressKey(VK_UP);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.d);
  s.e->SetFocus();
  PressKey(VK_LEFT);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.d);
}

TEST(Focus, WithNoActiveControlTabStartsAtTheFirstTabStopAndShiftTabAtTheLast) {
  struct Case {
    uint8_t key;
    bool shift;
    const char* reaches;
  } cases[] = {{VK_TAB, false, "A"}, {VK_TAB, true, "D"}, {VK_RIGHT, false, "A"}, {VK_DOWN, false, "A"},
               {VK_LEFT, false, "D"}, {VK_UP, false, "D"}};
  for (const Case& c : cases) {
    FocusScene s;
    ASSERT_EQ(s.form.ActiveControl(), nullptr);
    ASSERT_EQ(GetFocus(), s.form.Handle());
    if (c.shift) KeyDown(VK_SHIFT);
    PressKey(c.key);
    if (c.shift) KeyUp(VK_SHIFT);
    ProcessAllMessages();
    ASSERT_NE(s.form.ActiveControl(), nullptr) << int{c.key};
    EXPECT_EQ(s.form.ActiveControl()->Name(), c.reaches) << int{c.key} << (c.shift ? " with Shift" : "");
  }
}

TEST(Focus, ClicksFocusControlsThatTakeItAndHiddenOrDisabledOnesAreSkipped) {
  FocusScene s;
  s.a->SetFocus();
  Click({100, 30});  // on C
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.c);
  EXPECT_EQ(s.c->clicks, 1);
  s.b->SetEnabled(false);
  s.d->SetVisible(false);
  EXPECT_FALSE(s.b->CanFocus());
  EXPECT_THROW(s.b->SetFocus(), rtl::EInvalidOperation);
  s.a->SetFocus();
  PressKey(VK_TAB);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.c);
  PressKey(VK_TAB);
  ProcessAllMessages();
  EXPECT_EQ(s.form.ActiveControl(), s.a);
  // A click on the disabled one reaches the form, not B.
  Click({150, 30});
  ProcessAllMessages();
  EXPECT_EQ(s.b->clicks, 0);
  EXPECT_EQ(s.form.ActiveControl(), s.a);
  // The focused control going away leaves the form without an active control.
  delete s.a;
  EXPECT_EQ(s.form.ActiveControl(), nullptr);
  EXPECT_EQ(GetFocus(), s.form.Handle());
}

TEST(Focus, TheActiveFormIsTheOneLastActivated) {
  TForm first, second;
  first.Show();
  EXPECT_EQ(ActiveForm(), &first);
  second.SetBounds(300, 0, 100, 100);
  second.Show();
  EXPECT_EQ(ActiveForm(), &second);
  Click({10, 10});
  ProcessAllMessages();
  EXPECT_EQ(ActiveForm(), &first);
  EXPECT_EQ(GetTopLevelWindows().back(), first.Handle());
}

}  // namespace
}  // namespace ui
