/*
 * Exercises the panels on a real form: the tests build panels, show them, act through setters,
 * messages or simulated input, and then read pixels, focus, update regions or a log. PanelScene
 * supplies the form and the panels, TKeyPanel stands in for a panel that takes chosen keys, and
 * TEvents receives the events. Painting and input are mostly queued, so a test runs
 * ProcessAllMessages before it looks at their result; where it looks without doing so, the
 * immediate effect is the point of the check. Some tests change library-wide settings and set them
 * again before they end.
 */
#include "components/panels.h"

#include <gtest/gtest.h>

#include "components/components_testing.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/window.h"

namespace components {
namespace {

using testing::PixelAt;
using testing::TTargetForm;

// The white form stands out from the panels' colours. Panels are added first and Show comes last,
// because it also runs the messages that paint them; pixels read earlier would not show the
// panels.
struct PanelScene {
  TTargetForm form;
  PanelScene() {
    form.SetBounds(0, 0, 640, 480);
    form.SetColor(gfx::clWhite);
  }
  TGPanel* Add(ui::TWinControl* parent, TRect bounds, TPanelStyle style, int32_t border, int32_t shadow, TColor color) {
    return testing::AddPanel(form, parent, "", bounds, style, border, shadow, color);
  }
  TGPanel* Add(TRect bounds, TPanelStyle style, int32_t border = 0, int32_t shadow = 0,
               TColor color = gfx::RGB(30, 60, 90)) {
    return Add(&form, bounds, style, border, shadow, color);
  }
  void Show() {
    form.Show();
    ui::ProcessAllMessages();
  }
};

constexpr TColor kFace = gfx::RGB(30, 60, 90);
// 30 + 220 is 250, while 60 + 220 and 90 + 220 pass 255 and stop there.
constexpr TColor kLight = gfx::RGB(250, 255, 255);  // the face plus 220, capped

// The frame is one border pixel plus two shadow rings, so the face starts at 3 and ends 3 short of
// each far edge: 100 - 3 is 97 and 50 - 3 is 47.
TEST(PanelStyles, ThreeDimensionalWithBorderOneAndShadowTwo) {
  PanelScene s;
  TGPanel* p = s.Add(gfx::Bounds(10, 10, 100, 50), ps3d, 1, 2);
  s.Show();
  // Coordinates are the panel's own, and each call reads the pixel anew, so the same helper serves
  // after every style change.
  auto at = [&](int x, int y) { return PixelAt(*p, x, y); };
  EXPECT_EQ(at(0, 0), gfx::clGray);  // the border, DefBorderColor
  EXPECT_EQ(at(99, 49), gfx::clGray);
  EXPECT_EQ(at(1, 1), kLight);  // ring at inset 1, 98 x 48
  EXPECT_EQ(at(97, 1), kLight);
  // The corner at the top right belongs to the dark right edge; the light top edge stops one pixel
  // earlier, at 97.
  EXPECT_EQ(at(98, 1), gfx::clBlack);
  EXPECT_EQ(at(50, 48), gfx::clBlack);
  EXPECT_EQ(at(2, 2), kLight);  // ring at inset 2, 96 x 46
  EXPECT_EQ(at(2, 46), kLight);
  EXPECT_EQ(at(97, 25), gfx::clBlack);
  EXPECT_EQ(at(50, 47), gfx::clBlack);
  EXPECT_EQ(at(3, 3), kFace);  // the face from (3, 3), 94 x 44
  EXPECT_EQ(at(96, 46), kFace);
  EXPECT_EQ(p->ClientRect(), gfx::Rect(3, 3, 97, 47));

  // Pressed swaps the light and dark edges while the frame keeps its width, so the face still
  // begins at (3, 3).
  p->SetPanelStyle(ps3dPressed);
  ui::ProcessAllMessages();
  EXPECT_EQ(at(1, 1), gfx::clBlack);
  EXPECT_EQ(at(98, 25), kLight);
  EXPECT_EQ(at(3, 3), kFace);

  // This style darkens the top and left but leaves the right side in the face colour, where the
  // other two draw a ring. The border stays.
  p->SetPanelStyle(psButtonPressed);
  ui::ProcessAllMessages();
  EXPECT_EQ(at(2, 2), gfx::clBlack);
  EXPECT_EQ(at(97, 25), kFace);
  EXPECT_EQ(at(0, 25), gfx::clGray);
}

// While GradColor equals Color the gradient starts from a lightened face; once GradColor differs,
// it is used as it is. The test goes from the first case to the second, back again, and then to
// the pressed form.
TEST(PanelStyles, GradientFromANearWhiteTopToTheFaceWhileGradColorFollowsColor) {
  PanelScene s;
  TGPanel* p = s.Add(gfx::Bounds(10, 10, 100, 50), ps3dGrad, 1);
  s.Show();
  auto at = [&](int x, int y) { return PixelAt(*p, x, y); };
  const TColor top = Lighten(kFace, 240);
  EXPECT_EQ(at(0, 0), gfx::clGray);
  EXPECT_EQ(at(1, 10), top);            // the left column in the gradient's top colour
  EXPECT_EQ(at(98, 10), kFace);         // the right column in Color
  EXPECT_EQ(at(50, 1), top);            // the box (2, 1) 96 x 48 from the top colour ...
  EXPECT_EQ(at(50, 48), kFace);         // ... to the face
  // The box starts at row 1, so panel row 24 is step 23 of the 47 steps between its first and last
  // rows. The ends of that range are themselves computed by GradientColor over 48 steps, and the
  // expected colour repeats this nesting.
  EXPECT_EQ(at(50, 24), GradientColor(GradientColor(top, kFace, 48, 0), GradientColor(top, kFace, 48, 48), 47, 23));
  // A gradient frame is the border plus one pixel for the side columns: 1 + 1 gives 2 on each
  // side.
  EXPECT_EQ(p->ClientRect(), gfx::Rect(2, 2, 98, 48));

  p->SetGradColor(gfx::RGB(200, 0, 0));
  ui::ProcessAllMessages();
  EXPECT_EQ(at(50, 1), gfx::RGB(200, 0, 0));
  p->SetColor(kFace);  // the same colour again: GradColor follows it
  EXPECT_EQ(p->GradColor(), kFace);
  // Asked for explicitly, so the pixel check does not depend on whether setting an unchanged
  // colour causes a paint.
  p->Repaint();
  ui::ProcessAllMessages();
  EXPECT_EQ(at(50, 1), top);

  p->SetGradColor(gfx::RGB(100, 0, 200));
  p->SetPanelStyle(ps3dGradPressed);
  ui::ProcessAllMessages();
  // Pressed, the gradient runs from the face down to GradColor lightened by 100: 100 + 100, 0 +
  // 100, and 200 + 100 capped at 255.
  const TColor g2 = gfx::RGB(200, 100, 255);
  EXPECT_EQ(at(50, 1), kFace);
  EXPECT_EQ(at(50, 48), g2);
  EXPECT_EQ(at(1, 10), kFace);
  EXPECT_EQ(at(98, 10), g2);
}

// Both panels get a shadow width of 3, yet neither style draws it or counts it in the client
// rectangle: the insets are just the border widths, 2 and 0.
TEST(PanelStyles, NormalAndNumberPanelsAreABorderAndAFace) {
  PanelScene s;
  TGPanel* a = s.Add(gfx::Bounds(10, 10, 60, 40), psNormal, 2, 3);
  TGPanel* b = s.Add(gfx::Bounds(100, 10, 60, 40), psNumberPanel, 0, 3);
  s.Show();
  EXPECT_EQ(PixelAt(*a, 1, 1), gfx::clGray);
  EXPECT_EQ(PixelAt(*a, 2, 2), kFace);
  EXPECT_EQ(a->ClientRect(), gfx::Rect(2, 2, 58, 38));
  EXPECT_EQ(PixelAt(*b, 0, 0), kFace);
  EXPECT_EQ(b->ClientRect(), gfx::Rect(0, 0, 60, 40));
}

// With clNone for both colours, the border falls back to gray and the face to silver, so the panel
// still covers its area.
TEST(PanelStyles, NoColourDrawsTheLibrarysFallbacks) {
  PanelScene s;
  TGPanel* p = s.Add(gfx::Bounds(10, 10, 60, 40), psNormal, 1, 0, gfx::clNone);
  p->SetBorderColor(gfx::clNone);
  s.Show();
  EXPECT_EQ(PixelAt(*p, 0, 0), gfx::clGray);
  EXPECT_EQ(PixelAt(*p, 5, 5), gfx::clSilver);
}

// Makes a picture for the eye and asserts nothing. The seven styles run across, and each row has
// its own colour and its number, 0 to 2, as border width. The last panel ends at 10 + 6 * 78 + 70
// = 548, inside the 560 wide form.
TEST(PanelStyles, EveryStyleInOneScreenshot) {
  PanelScene s;
  s.form.SetBounds(0, 0, 560, 260);
  const TColor colours[] = {gfx::RGB(70, 130, 180), gfx::RGB(200, 120, 40), gfx::clSilver};
  const TPanelStyle styles[] = {ps3d, ps3dPressed, ps3dGrad, ps3dGradPressed, psNormal, psNumberPanel, psButtonPressed};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 7; ++i) {
      TGPanel* p = s.Add(gfx::Bounds(10 + i * 78, 10 + row * 80, 70, 70), styles[i], row, 2, colours[row]);
      // Only the middle row gets its own gradient colour, so the other rows show the
      // lightened-face gradient beside it.
      if (row == 1) p->SetGradColor(gfx::RGB(255, 240, 120));
    }
  s.Show();
  ui::SaveScreenshot(s.form.Handle(), ui::testing::OutputPath("components_panels.png").c_str());
}

// Flat panels store the raised and gradient styles tried here as psNormal, while psButtonPressed
// stays. Without flat panels, the override swaps a gradient style for the substitute and keeps the
// pressed state where the substitute has one: ps3dGradPressed with ps3d becomes ps3dPressed, but
// with psNormal it becomes psNormal. A style without a gradient, such as ps3dPressed, is left
// alone.
TEST(PanelStyles, FlatPanelsAndTheGradientOverride) {
  struct Case {
    bool flat, override;
    TPanelStyle substitute, assigned, stored;
  } cases[] = {
      {true, false, ps3d, ps3dGrad, psNormal},
      {true, false, ps3d, ps3d, psNormal},
      {true, false, ps3d, psButtonPressed, psButtonPressed},
      {true, true, ps3dGrad, ps3dGrad, psNormal},
      {false, true, ps3d, ps3dGrad, ps3d},
      {false, true, ps3d, ps3dGradPressed, ps3dPressed},
      {false, true, ps3dGrad, ps3dGradPressed, ps3dGradPressed},
      {false, true, psNormal, ps3dGradPressed, psNormal},
      {false, true, psNormal, ps3dPressed, ps3dPressed},
      {false, false, ps3d, ps3dGradPressed, ps3dGradPressed},
  };
  for (const Case& c : cases) {
    FlatPanels = c.flat;
    GradStyleOverride = c.override;
    GradStyleSubstitute = c.substitute;
    TGPanel p;
    // A different style is asked for first, so the assignment under test is a change and not a
    // repeat of the current style.
    p.SetPanelStyle(ps3d == c.assigned ? psNormal : ps3d);
    p.SetPanelStyle(c.assigned);
    EXPECT_EQ(p.PanelStyle(), c.stored) << c.flat << c.override << int{c.substitute} << int{c.assigned};
  }
  // These settings are shared by the whole program; left changed, they would alter the styles that
  // later tests assign.
  FlatPanels = false;
  GradStyleOverride = false;
  GradStyleSubstitute = ps3d;
}

// Border 2 and shadow 3 add up to 5 for the solid 3D styles. Gradient styles count the border plus
// one, and the others the border alone, as does a value that is none of the named styles used
// here.
TEST(PanelFrame, TheInsetByStyle) {
  TGPanel p;
  p.SetBorderWidth(2);
  p.SetShadowWidth(3);
  struct Case {
    TPanelStyle style;
    int32_t inset;
  } cases[] = {{ps3d, 5}, {ps3dPressed, 5}, {psButtonPressed, 5}, {ps3dGrad, 3}, {ps3dGradPressed, 3},
               {psNormal, 2}, {psNumberPanel, 2}, {static_cast<TPanelStyle>(9), 2}};
  for (const Case& c : cases) {
    p.SetPanelStyle(c.style);
    EXPECT_EQ(p.FrameInset(), c.inset) << int{c.style};
  }
  // An inset of 5 on both sides would leave 6 - 5 - 5 = -4 pixels.
  p.SetBounds(0, 0, 6, 6);
  p.SetPanelStyle(ps3d);
  EXPECT_TRUE(p.ClientRect().IsEmpty());  // a frame wider than the panel leaves no room, never a negative one
  EXPECT_GE(p.ClientRect().right, p.ClientRect().left);
}

// A huge shadow must look just like one that already fills the panel, and adding it to the border
// must not overflow. A huge border covers the panel in the border colour, and a negative one
// counts as 0.
TEST(PanelFrame, WidthsFarBeyondThePanelPaintAFullFrameAndNothingRunsAway) {
  PanelScene s;
  TGPanel* p = s.Add(gfx::Bounds(10, 10, 60, 40), ps3d, 3, INT32_MAX);
  TGPanel* enough = s.Add(gfx::Bounds(10, 60, 60, 40), ps3d, 3, 40);  // the last ring that draws anything: 29
  TGPanel* q = s.Add(gfx::Bounds(100, 10, 60, 40), ps3dGrad, INT32_MAX, 0);
  TGPanel* r = s.Add(gfx::Bounds(200, 10, 60, 40), psNormal, -5, 0);
  s.Show();
  EXPECT_EQ(PixelAt(*p, 2, 20), gfx::clGray);
  // ASSERT stops at the first differing pixel; EXPECT could report up to 2400 of them.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(PixelAt(*p, x, y), PixelAt(*enough, x, y)) << x << "," << y;
  EXPECT_EQ(PixelAt(*q, 30, 20), gfx::clGray);
  EXPECT_EQ(r->FrameInset(), 0);
  EXPECT_EQ(PixelAt(*r, 0, 0), kFace);
  EXPECT_TRUE(p->ClientRect().IsEmpty());
}

// No messages are processed after the first colour change, so the red pixel proves direct drawing.
// Under a hold the pixel keeps its old colour and the outer panel, not the inner one, is marked
// for the later repaint.
TEST(PanelFrame, ABorderColourChangeIsDrawnAtOnceUnlessRepaintsAreHeld) {
  PanelScene s;
  TGPanel* outer = s.Add(gfx::Bounds(10, 10, 200, 120), psNormal, 2);
  TGPanel* inner = s.Add(outer, gfx::Bounds(20, 20, 80, 50), psNormal, 1, 0, gfx::clLime);
  s.Show();
  inner->SetBorderColor(gfx::clRed);
  EXPECT_EQ(PixelAt(*inner, 0, 0), gfx::clRed);  // no paint in between
  EXPECT_EQ(PixelAt(*inner, 1, 1), gfx::clLime);

  outer->BeginUpdate();
  inner->SetBorderColor(gfx::clBlue);
  EXPECT_EQ(PixelAt(*inner, 0, 0), gfx::clRed);
  EXPECT_TRUE(outer->Dirty());
  EXPECT_FALSE(inner->Dirty());
  outer->EndUpdate();
  EXPECT_FALSE(outer->Dirty());
  ui::ProcessAllMessages();
  EXPECT_EQ(PixelAt(*inner, 0, 0), gfx::clBlue);
}

TEST(PanelFrame, ARepaintInsideAHoldingPanelWaitsForItsEndUpdate) {
  PanelScene s;
  TGPanel* outer = s.Add(gfx::Bounds(10, 10, 200, 120), psNormal, 2);
  TGPanel* inner = s.Add(outer, gfx::Bounds(20, 20, 80, 50), psNormal, 1, 0, gfx::clLime);
  s.Show();
  outer->BeginUpdate();
  inner->SetColor(gfx::clYellow);  // the platform's own invalidation paints the face
  // Empties the update region that SetColor left behind, so that the checks below see only what
  // Repaint does.
  ui::ProcessAllMessages();
  inner->SetGradColor(gfx::clRed);
  inner->Repaint();
  EXPECT_TRUE(ui::GetUpdateRegion(inner->Handle()).IsEmpty());
  EXPECT_TRUE(outer->Dirty());
  // Holds are counted: this pair goes from 1 to 2 and back to 1, so nothing is released yet.
  outer->BeginUpdate();
  outer->EndUpdate();
  EXPECT_TRUE(ui::GetUpdateRegion(inner->Handle()).IsEmpty());  // still held once
  outer->EndUpdate();
  EXPECT_FALSE(ui::GetUpdateRegion(outer->Handle()).IsEmpty());
  EXPECT_FALSE(ui::GetUpdateRegion(inner->Handle()).IsEmpty());
  outer->EndUpdate();  // not below 0
  EXPECT_EQ(outer->UpdateLock(), 0);
}

// A panel whose HandleKey takes the keys in `takes` and counts them.
class TKeyPanel : public TGPanel {
  ORB_CLASS(TKeyPanel, TGPanel)

 public:
  using TGPanel::TGPanel;
  // Gets one entry for each call that takes a key, so its length shows how often a repeated key
  // was handled.
  std::vector<int32_t> taken;
  std::vector<int32_t> takes;

 protected:
  bool HandleKey(int32_t& key, bool alt) override {
    (void)alt;
    // Refusing a key that is not listed lets the base panel's key processing carry on with it.
    if (std::find(takes.begin(), takes.end(), key) == takes.end()) return false;
    taken.push_back(key);
    return true;
  }
};

// Receives the panels' events. The handlers that append to the one log let a test check the order
// across several events; the plain fields decide what the handlers answer.
class TEvents : public classes::TObject {
  ORB_CLASS(TEvents, classes::TObject)

 public:
  std::vector<std::string> log;
  void Focus(classes::TObject*) { log.push_back("focus"); }
  void LostFocus(classes::TObject*) { log.push_back("lost focus"); }
  void Show(classes::TObject*) { log.push_back("show"); }
  void Hide(classes::TObject*) { log.push_back("hide"); }
  void Click(classes::TObject*, int32_t x, int32_t y) {
    log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
  }
  // Answer given by Trade: true keeps the object, false sends it on to the form's choice.
  bool keep = true;
  classes::TObject* object = nullptr;
  std::string param;
  void Trade(TBasePanel*, rtl::ShortString* p, classes::TObject* obj, bool& processed) {
    // The text is copied out, while the object is kept only as a pointer and is not owned.
    param = std::string(p->View());
    object = obj;
    processed = keep;
  }
  // Zero means the operation was not answered, and it then travels on.
  int32_t answer = 0;
  void Operation(int32_t op, int32_t param, int32_t& res) {
    log.push_back("operation " + std::to_string(op) + " " + std::to_string(param));
    res = answer;
  }
  int32_t replaceWith = 0;
  void Key(TBasePanel*, int32_t& key, bool, bool& processed) {
    // Logged before any replacement, so the log shows the key as it arrived.
    log.push_back("key " + std::to_string(key) + (processed ? " taken" : ""));
    if (replaceWith) key = replaceWith;
  }
  void Destroying(classes::TObject* sender) {
    // The cast needs a TGPanel as sender. Reading Name here also checks that the panel is still
    // usable when it announces its destruction.
    log.push_back("destroying " + std::string(static_cast<TGPanel*>(sender)->Name().View()));
  }
};

// The repeat count sits in the key message's LParam, and one message with a count of 3 reaches
// HandleKey three times. The activity tick is zeroed first, so any other value afterwards shows
// that the key was noted as user activity.
TEST(PanelKeys, AKeyWithRepeatCountThreeThatHandleKeyTakesIsHandledThreeTimes) {
  PanelScene s;
  auto* p = new TKeyPanel(&s.form);
  p->SetParent(&s.form);
  p->takes = {'A'};
  s.Show();
  LastActivityTick = 0;
  EXPECT_EQ(p->Perform(ui::CN_KEYDOWN, 'A', ui::MakeKeyLParam(3, 0, 0)), 1);
  EXPECT_EQ(p->taken, (std::vector<int32_t>{'A', 'A', 'A'}));
  EXPECT_NE(LastActivityTick, 0u);

  // OnCNKeyDown sees each key and may change it: the new key goes on.
  TEvents events;
  p->OnCNKeyDown = TOnCNKeyDown::Bind<&TEvents::Key>(&events);
  events.replaceWith = 'A';
  p->taken.clear();
  s.form.questions = 0;
  // The panel would take 'A', yet the answer is 0: after the event changes 'B' to 'A', the key
  // goes to the form's choice and is not offered to HandleKey again.
  EXPECT_EQ(p->Perform(ui::CN_KEYDOWN, 'B', ui::MakeKeyLParam(1, 0, 0)), 0);
  EXPECT_EQ(events.log, std::vector<std::string>{"key 66"});
  EXPECT_EQ(s.form.asked.WParam, static_cast<WPARAM>('A'));  // not processed: routed as the key it became
  EXPECT_EQ(s.form.questions, 1);
}

// Left reaches the form as Up and moves the focus back; Down reaches it as Tab and moves the focus
// forward. The three tab stops are needed because only such panels are stepped through.
TEST(PanelKeys, ArrowsMoveTheFocusThroughTheFormAsUpAndTabAndTabMovesItAsThePlatformDoes) {
  PanelScene s;
  TGPanel* a = s.Add(gfx::Bounds(10, 10, 50, 40), psNormal);
  TGPanel* b = s.Add(gfx::Bounds(70, 10, 50, 40), psNormal);
  TGPanel* c = s.Add(gfx::Bounds(130, 10, 50, 40), psNormal);
  for (TGPanel* p : {a, b, c}) p->SetTabStop(true);
  s.Show();
  b->SetFocus();
  // Drops what the form received during the setup, so the last entry belongs to the key pressed
  // next.
  s.form.received.clear();
  ui::PressKey(ui::VK_LEFT);
  ui::ProcessAllMessages();
  EXPECT_TRUE(a->Focused());
  ASSERT_FALSE(s.form.received.empty());
  EXPECT_EQ(s.form.received.back().Msg, ui::CN_KEYDOWN);
  EXPECT_EQ(s.form.received.back().WParam, ui::VK_UP);
  ui::PressKey(ui::VK_DOWN);
  ui::ProcessAllMessages();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(s.form.received.back().WParam, ui::VK_TAB);
  ui::PressKey(ui::VK_TAB);
  ui::ProcessAllMessages();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(s.form.received.back().WParam, ui::VK_TAB);  // unchanged: Tab did not travel as a routed key

  // A panel's focus change empties the Alt digits typed so far.
  s.form.target = &s.form;
  s.form.received.clear();
  ui::KeyDown(ui::VK_MENU);
  ui::PressKey(ui::VK_NUMPAD0 + 4);
  ui::ProcessAllMessages();
  // Falls between the digit and the release of Alt, which is when the digits would be sent as a
  // code.
  a->SetFocus();
  ui::KeyUp(ui::VK_MENU);
  ui::ProcessAllMessages();
  EXPECT_EQ(s.form.Count(GM_ALTCODE), 0);
}

// Handlers are bound before the form is shown, so the first "show" is logged as well. The focus
// has gone to the second panel before the first is hidden, which puts "lost focus" ahead of
// "hide".
TEST(PanelEvents, FocusShowClickAndDestruction) {
  PanelScene s;
  TEvents events;
  TGPanel* a = s.Add(gfx::Bounds(10, 10, 50, 40), psNormal);
  TGPanel* b = s.Add(gfx::Bounds(70, 10, 50, 40), psNormal);
  a->SetName("A");
  a->SetTabStop(true);
  b->SetTabStop(true);
  a->OnFocus = classes::TNotifyEvent::Bind<&TEvents::Focus>(&events);
  a->OnLostFocus = classes::TNotifyEvent::Bind<&TEvents::LostFocus>(&events);
  a->OnShow = classes::TNotifyEvent::Bind<&TEvents::Show>(&events);
  a->OnHide = classes::TNotifyEvent::Bind<&TEvents::Hide>(&events);
  a->OnClick = TOnMouse::Bind<&TEvents::Click>(&events);
  a->OnDestroying = classes::TNotifyEvent::Bind<&TEvents::Destroying>(&events);
  s.Show();
  a->SetFocus();
  b->SetFocus();
  a->SetVisible(false);
  a->SetVisible(true);
  // The point is converted to the screen for the click, and the handler gets it back in the
  // panel's own coordinates, 12 and 7. The log shows no second "focus", so a click alone does not
  // focus this panel.
  ui::Click(a->ClientToScreen({12, 7}));
  ui::ProcessAllMessages();
  EXPECT_EQ(events.log, (std::vector<std::string>{"show", "focus", "lost focus", "hide", "show", "click 12,7"}));

  // The platform's release message frees the panel, which tells OnDestroying first.
  ui::PostMessage(a->Handle(), ui::CM_RELEASE);
  // The posted message is handled here and deletes the panel; from now on the pointer is dangling,
  // and only the log and the form are examined.
  ui::ProcessAllMessages();
  EXPECT_EQ(events.log.back(), "destroying A");
  EXPECT_EQ(s.form.ControlCount(), 1);
}

// The form counts in questions how often it was asked for a target. The count goes up when a
// message is routed on and stays put when the panel settles it, which is how the test tells the
// two apart.
TEST(PanelEvents, TradeObjectsAndOperations) {
  PanelScene s;
  TEvents events;
  TGPanel* p = s.Add(gfx::Bounds(10, 10, 50, 40), psNormal);
  TGPanel* other = s.Add(gfx::Bounds(70, 10, 50, 40), psNormal);
  s.Show();
  rtl::ShortString param("table 12");
  classes::TObject object;

  // Without a handler the object is routed on to the form's choice, which takes it.
  s.form.target = other;
  other->OnTradeObject = tTradeObjectReceived::Bind<&TEvents::Trade>(&events);
  // Perform returns after the message is handled, so passing the addresses of local variables is
  // fine; a posted message could outlive them.
  EXPECT_EQ(p->Perform(GM_TRADEOBJECT, reinterpret_cast<WPARAM>(&param), reinterpret_cast<LPARAM>(&object)), 1);
  EXPECT_EQ(events.param, "table 12");
  EXPECT_EQ(events.object, &object);
  EXPECT_EQ(s.form.questions, 1);
  // A handler that refuses it sends it on.
  events.keep = false;
  s.form.target = nullptr;
  // The handler refuses and the form names no target, so nobody takes the object and the answer is
  // 0.
  EXPECT_EQ(other->Perform(GM_TRADEOBJECT, reinterpret_cast<WPARAM>(&param), 0), 0);
  EXPECT_EQ(s.form.questions, 2);

  // An operation answered by the panel stops there; one answered 0 goes on.
  p->OnOperation = tOnOperation::Bind<&TEvents::Operation>(&events);
  events.answer = 17;
  // The handler's own result comes back as the answer, and the question count stays at 2.
  EXPECT_EQ(p->Perform(GM_OPERATION, 3, 4), 17);
  EXPECT_EQ(s.form.questions, 2);
  events.answer = 0;
  s.form.target = &s.form;
  s.form.answer = 99;
  // The handler runs first and answers 0, so the form is asked and its answer of 99 is returned.
  EXPECT_EQ(p->Perform(GM_OPERATION, 5, 6), 99);
  EXPECT_EQ(s.form.questions, 3);
  EXPECT_EQ(events.log, (std::vector<std::string>{"operation 3 4", "operation 5 6"}));
}

// The focus starts outside the holder, since a focus already inside it would be left alone.
TEST(PanelEvents, ReleasingAPressOnAPanelFocusesTheFirstControlInsideIt) {
  PanelScene s;
  TGPanel* outside = s.Add(gfx::Bounds(300, 10, 50, 40), psNormal);
  TGPanel* holder = s.Add(gfx::Bounds(10, 10, 200, 100), psNormal, 1);
  TGPanel* first = s.Add(holder, gfx::Bounds(10, 10, 40, 30), psNormal, 0, 0, gfx::clLime);
  TGPanel* second = s.Add(holder, gfx::Bounds(60, 10, 40, 30), psNormal, 0, 0, gfx::clLime);
  for (TGPanel* p : {outside, first, second}) p->SetTabStop(true);
  // Puts the second panel ahead of the first in tab order, so the test can tell tab order from
  // order of creation.
  second->SetTabOrder(0);
  s.Show();
  outside->SetFocus();
  // (150, 80) lies clear of both inner panels, so the press lands on the holder itself.
  ui::Click(holder->ClientToScreen({150, 80}));
  ui::ProcessAllMessages();
  EXPECT_TRUE(second->Focused());
  EXPECT_FALSE(holder->Pressed());

  // Pressing, leaving the panel and releasing elsewhere moves nothing.
  outside->SetFocus();
  // Leaving the holder clears its press, so the release over the other panel does not pull the
  // focus inside.
  ui::Drag(holder->ClientToScreen({150, 80}), outside->ClientToScreen({5, 5}));
  ui::ProcessAllMessages();
  EXPECT_TRUE(outside->Focused());
}

// Base properties come first and the panel's own last. ShadowWidth keeps its early place although
// TGPanel names it after PanelStyle, because republishing does not move a property.
TEST(PanelProperties, PublishedInTheirStreamOrder) {
  std::vector<std::string> names;
  for (const classes::PropInfo* p : TGPanel::StaticClass()->Properties()) names.emplace_back(p->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Color", "BorderColor", "Left", "Top", "Width", "Height",
                                             "ShadowWidth", "OnClick", "BorderWidth", "OnShow", "OnHide", "OnFocus",
                                             "OnLostFocus", "OnCNKeyDown", "OnOperation", "Visible", "Align",
                                             "Anchors", "TabStop", "TabOrder", "Enabled", "PanelStyle",
                                             "OnTradeObject"}));
  const classes::PropertyList& props = TGPanel::StaticClass()->Properties();
  EXPECT_EQ(props.Find("TabOrder")->Default(), -1);
  EXPECT_EQ(props.Find("Visible")->Default(), 1);
  EXPECT_EQ(props.Find("Anchors")->Default(), 3);
  EXPECT_EQ(props.Find("Color")->PropType(), classes::ColorTypeInfo());
  names.clear();
  for (const classes::PropInfo* p : TGFontPanel::StaticClass()->Properties()) names.emplace_back(p->Name());
  EXPECT_EQ(names.back(), "Font");
}

// The default colour is read when the panel is constructed, so putting the setting back at once
// leaves this panel teal, along with its gradient colour.
TEST(PanelProperties, DefaultsAndScaling) {
  DefPanelColor = gfx::clTeal;
  TGPanel p;
  DefPanelColor = gfx::clSilver;
  EXPECT_EQ(p.Color(), gfx::clTeal);
  EXPECT_EQ(p.GradColor(), gfx::clTeal);
  EXPECT_EQ(p.BorderColor(), gfx::clGray);
  EXPECT_EQ(p.PanelStyle(), psNormal);
  EXPECT_EQ(p.BorderWidth(), 0);
  EXPECT_EQ(p.ShadowWidth(), 0);
  EXPECT_TRUE(p.ControlStyle().Contains(ui::csAcceptsControls));

  // Edges scale, the size follows from them.
  p.SetBounds(10, 3, 15, 7);
  // Each edge is multiplied by 3/2 and halves go up: left 15, top 4.5 to 5, right 37.5 to 38,
  // bottom 15. The width is then 38 - 15 = 23, and the height is 10.
  p.ScaleBounds(2, 3, 2, 3);
  EXPECT_EQ(p.BoundsRect(), gfx::Rect(15, 5, 38, 15));
}

// Messages are processed between the steps to empty the update region, so a region found
// afterwards comes from the latest call alone.
TEST(FontPanel, ItsFontRepaintsItAndAlignmentsRepaintEvenUnchanged) {
  PanelScene s;
  auto* p = new TGFontPanel(&s.form);
  p->SetParent(&s.form);
  s.Show();
  EXPECT_EQ(p->HorAlign(), thLeft);
  EXPECT_EQ(p->VerAlign(), tvTop);
  EXPECT_EQ(p->Font()->Owner(), static_cast<TFontOwner*>(p));
  p->Font()->SetFontType(ftProp20);
  EXPECT_FALSE(ui::GetUpdateRegion(p->Handle()).IsEmpty());
  ui::ProcessAllMessages();
  p->SetHorAlign(thLeft);
  EXPECT_FALSE(ui::GetUpdateRegion(p->Handle()).IsEmpty());
  ui::ProcessAllMessages();

  TGFont other;
  other.SetFontType(ftProp16);
  other.SetBold(true);
  other.SetColor(gfx::clRed);
  // The other font does not belong to the panel, so changing it above caused no repaint there; the
  // repaint checked below comes from this call.
  p->SetFont(&other);
  EXPECT_EQ(p->Font()->FontType(), ftProp16);
  EXPECT_TRUE(p->Font()->Bold());
  EXPECT_EQ(p->Font()->Color(), gfx::clRed);
  EXPECT_FALSE(ui::GetUpdateRegion(p->Handle()).IsEmpty());
}

}  // namespace
}  // namespace components
