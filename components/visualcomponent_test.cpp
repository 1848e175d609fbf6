/*
 * Checks a visual component's drawing, invalidation and message handling by running it on a shown
 * form and reading back pixels, update regions and logs. A scene builds the form with a white
 * painter component on it; a test hands the painter a callback, which runs inside the next paint,
 * and then looks at the result. Painting and injected input take effect when the message queue is
 * processed, so tests drain it before they compare. Some tests instead set the callback and
 * invalidate only part of the component, to see what a partial paint leaves alone.
 */
#include "components/visualcomponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/components_testing.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/window.h"

namespace components {
namespace {

using testing::PixelAt;
using testing::TTargetForm;

// A component that paints white and then whatever the test draws, and logs its mouse operations.
class TPainter : public TVisualComponent {
  ORB_CLASS(TPainter, TVisualComponent)

 public:
  // The parent goes to the base constructor as well as to SetParent. Bounds and colour are set
  // first, so the component already has its final place and face when it joins the parent.
  TPainter(ui::TWinControl* parent, TRect bounds) : TVisualComponent(parent) {
    SetBoundsRect(bounds);
    SetColor(gfx::clWhite);
    SetParent(parent);
  }
  std::function<void(TPainter&)> draw;
  std::vector<std::string> log;
  // The library's focus and showing messages it got, with their WParam.
  std::vector<std::pair<uint32_t, WPARAM>> library;
  // Records the message before the base class handles it, so the order in `library` is the order
  // of arrival even if handling one message sends another.
  void WndProc(TMessage& m) override {
    if (m.Msg == GM_FOCUSCHANGED || m.Msg == GM_SHOWCHANGED) library.emplace_back(m.Msg, m.WParam);
    TVisualComponent::WndProc(m);
  }

 protected:
  // The base class paints first and the callback after it, so a test's drawing lies on top of the
  // white face. Without a callback only the face is painted.
  void PaintContent() override {
    TVisualComponent::PaintContent();
    if (draw) draw(*this);
  }
  void MousePressed(int32_t x, int32_t y) override { Note("pressed", x, y); }
  void MouseMoved(int32_t x, int32_t y) override { Note("moved", x, y); }
  void MouseLeft(int32_t x, int32_t y) override { Note("left", x, y); }
  void MouseReleased(bool inside) override { log.push_back(inside ? "released inside" : "released outside"); }

 private:
  void Note(const char* what, int32_t x, int32_t y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

// The default painter covers 120 by 110 pixels at (10, 20) of a silver form, so white means the
// painter's face and silver the form. The constructor drains the queue after Show, so the first
// paint is over before a test invalidates anything.
struct Scene {
  TTargetForm form;
  TPainter* painter;
  explicit Scene(TRect bounds = gfx::Bounds(10, 20, 120, 110)) {
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(gfx::clSilver);
    painter = new TPainter(&form, bounds);
    form.Show();
    ui::ProcessAllMessages();
  }
  // The callback stays in the painter after this returns and runs again on every later paint until
  // it is replaced. Whatever it captures by reference must live as long as that.
  void Draw(std::function<void(TPainter&)> draw) {
    painter->draw = std::move(draw);
    painter->Invalidate();
    ui::ProcessAllMessages();
  }
  // Coordinates count from the painter's client corner. Positions just past its edge can be read
  // too and then show the form.
  TColor At(int32_t x, int32_t y) const { return PixelAt(*painter, x, y); }
};

TColor Grey(uint8_t v) { return gfx::RGB(v, v, v); }

TEST(FillGradient, TheMiddleBandOfABlackToWhiteBoxIsGrey127) {
  Scene s;
  // 101 rows give 100 steps from the first colour to the last, so row 50 is 255 * 50 / 100 =
  // 127.5, cut to 127.
  s.Draw([](TPainter& p) { p.FillGradient(0, 0, 20, 101, gfx::clBlack, gfx::clWhite, gkVertical); });
  EXPECT_EQ(s.At(5, 0), gfx::clBlack);
  EXPECT_EQ(s.At(5, 50), Grey(127));
  EXPECT_EQ(s.At(19, 50), Grey(127));
  EXPECT_EQ(s.At(5, 100), gfx::clWhite);
  EXPECT_EQ(s.At(20, 50), gfx::clWhite);  // beside the box: the face

  s.Draw([](TPainter& p) { p.FillGradient(0, 0, 101, 20, gfx::clBlack, gfx::clWhite, gkHorizontal); });
  EXPECT_EQ(s.At(0, 10), gfx::clBlack);
  EXPECT_EQ(s.At(50, 10), Grey(127));
  EXPECT_EQ(s.At(100, 10), gfx::clWhite);
  ui::SaveScreenshot(s.painter->Handle(), ui::testing::OutputPath("components_gradient.png").c_str());
}

TEST(FillGradient, RunsFromTheBoxEdgesWhereverTheBoxLies) {
  // The painter is 200 high here because the box ends at row 140, beyond the default height of
  // 110.
  Scene s(gfx::Bounds(10, 20, 120, 200));
  // Bands count from the box's top: row 40 is band 0, row 90 is band 50 and row 140 is band 100.
  s.Draw([](TPainter& p) { p.FillGradient(10, 40, 20, 101, gfx::clBlack, gfx::clWhite, gkVertical); });
  EXPECT_EQ(s.At(15, 40), gfx::clBlack);
  EXPECT_EQ(s.At(15, 90), Grey(127));
  EXPECT_EQ(s.At(15, 140), gfx::clWhite);
  EXPECT_EQ(s.At(15, 39), gfx::clWhite);
}

TEST(FillGradient, APartPaintedAloneTakesThePixelsOfTheWholeBox) {
  Scene s;
  s.Draw([](TPainter& p) { p.FillGradient(0, 0, 20, 101, gfx::clBlack, gfx::clWhite, gkVertical); });
  // Set directly instead of through Draw, which would invalidate the whole painter and leave no
  // pixels of the first gradient to compare with.
  s.painter->draw = [](TPainter& p) { p.FillGradient(0, 0, 20, 101, gfx::clWhite, gfx::clBlack, gkVertical); };
  // The bottom edge is exclusive, so this is row 50 alone. In the reversed gradient it is 255 -
  // 127 = 128, while row 49 keeps 255 * 49 / 100 = 124 from the first paint.
  TRect row = gfx::Rect(0, 50, 20, 51);
  ui::InvalidateRect(s.painter->Handle(), &row, false);
  ui::ProcessAllMessages();
  EXPECT_EQ(s.At(5, 50), Grey(128));  // the second gradient's band 50
  EXPECT_EQ(s.At(5, 49), Grey(124));  // the first one's band 49

  // Painted in two parts, the box shows what it shows painted whole.
  s.painter->draw = [](TPainter& p) { p.FillGradient(0, 0, 20, 101, gfx::clBlack, gfx::clWhite, gkVertical); };
  // The second part starts in the middle of the gradient: row 37 must be 255 * 37 / 100 = 94. A
  // gradient that started afresh at the edge of the invalid part would show black there.
  for (TRect part : {gfx::Rect(0, 0, 20, 37), gfx::Rect(0, 37, 20, 101)}) {
    ui::InvalidateRect(s.painter->Handle(), &part, false);
    ui::ProcessAllMessages();
  }
  // The third argument is the number of steps, one less than the 101 rows, so that y = 100 gives
  // the end colour exactly.
  for (int y = 0; y <= 100; ++y) EXPECT_EQ(s.At(3, y), GradientColor(gfx::clBlack, gfx::clWhite, 100, y)) << y;
}

TEST(FillArea, DrawsOnlyInsideThePaintRegionAndNothingOutsideAPaint) {
  Scene s;
  s.painter->draw = [](TPainter& p) { p.FillArea(0, 0, 100, 100, gfx::clRed); };
  // Covers columns 10 to 29 and rows 10 to 19. The pixels checked below are its first and last
  // corners and their neighbours just outside.
  TRect part = gfx::Rect(10, 10, 30, 20);
  ui::InvalidateRect(s.painter->Handle(), &part, false);
  ui::ProcessAllMessages();
  EXPECT_EQ(s.At(10, 10), gfx::clRed);
  EXPECT_EQ(s.At(29, 19), gfx::clRed);
  EXPECT_EQ(s.At(30, 19), gfx::clWhite);
  EXPECT_EQ(s.At(9, 10), gfx::clWhite);

  // WMPaint fills this list on entry and clears it on the way out, also when painting throws. With
  // the list empty, FillArea and FillGradient have no region to draw in.
  EXPECT_TRUE(s.painter->PaintRects().empty());
  s.painter->FillArea(50, 50, 10, 10, gfx::clBlue);
  s.painter->FillGradient(50, 50, 10, 10, gfx::clBlue, gfx::clRed, gkVertical);
  EXPECT_EQ(s.At(55, 55), gfx::clWhite);
  s.painter->FillSolid(50, 50, 10, 10, gfx::clBlue);  // not held to the region: draws at once
  EXPECT_EQ(s.At(55, 55), gfx::clBlue);
  EXPECT_EQ(s.At(60, 55), gfx::clWhite);
}

TEST(DrawBevel, TopAndLeftInOneColourBottomAndRightInTheOther) {
  Scene s;
  // A box of 10 by 8 at (2, 3) has its last column at 2 + 10 - 1 = 11 and its last row at 3 + 8 -
  // 1 = 10.
  s.Draw([](TPainter& p) { p.DrawBevel(2, 3, 10, 8, gfx::clRed, gfx::clBlue); });
  for (int x = 2; x <= 10; ++x) EXPECT_EQ(s.At(x, 3), gfx::clRed) << x;
  for (int y = 3; y <= 9; ++y) EXPECT_EQ(s.At(2, y), gfx::clRed) << y;
  for (int x = 2; x <= 11; ++x) EXPECT_EQ(s.At(x, 10), gfx::clBlue) << x;  // the bottom row, corners included
  // The right column starts at the top row, so the corner (11, 3) is blue and the red top line
  // ends at column 10.
  for (int y = 3; y <= 10; ++y) EXPECT_EQ(s.At(11, y), gfx::clBlue) << y;
  EXPECT_EQ(s.At(3, 4), gfx::clWhite);
  EXPECT_EQ(s.At(12, 3), gfx::clWhite);
}

TEST(DrawFrame, NestedOutlinesInward) {
  Scene s;
  // Thickness 2 means two outlines, the outer one on columns 0 to 19 and rows 0 to 9, the inner
  // one a pixel further in on every side. Column 2 is the first one left free.
  s.Draw([](TPainter& p) { p.DrawFrame(0, 0, 20, 10, 2, gfx::clNavy); });
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(s.At(x, 0), gfx::clNavy) << x;
    EXPECT_EQ(s.At(x, 9), gfx::clNavy) << x;
  }
  for (int x = 1; x < 19; ++x) {
    EXPECT_EQ(s.At(x, 1), gfx::clNavy) << x;
    EXPECT_EQ(s.At(x, 8), gfx::clNavy) << x;
  }
  for (int y = 0; y < 10; ++y) EXPECT_EQ(s.At(19, y), gfx::clNavy) << y;
  EXPECT_EQ(s.At(1, 5), gfx::clNavy);
  EXPECT_EQ(s.At(18, 5), gfx::clNavy);
  EXPECT_EQ(s.At(2, 5), gfx::clWhite);
  EXPECT_EQ(s.At(20, 5), gfx::clWhite);
  // A system colour is resolved; outside a paint the frame draws at once.
  s.painter->DrawFrame(40, 40, 10, 10, 1, clFallbackBorder);
  EXPECT_EQ(s.At(40, 45), gfx::clGray);
}

TEST(DrawDisabledShade, ACheckerboardFromTheClientCorner) {
  Scene s;
  s.Draw([](TPainter& p) {
    // The silver ground shows that the shade leaves every other pixel as it was. Red falls where x
    // + y is odd: 8 + 3 = 11 is red, 119 + 109 = 228 stays silver.
    p.FillArea(0, 0, p.Width(), p.Height(), gfx::clSilver);
    p.DrawDisabledShade(gfx::clRed);
  });
  EXPECT_EQ(s.At(0, 0), gfx::clSilver);
  EXPECT_EQ(s.At(1, 0), gfx::clRed);
  EXPECT_EQ(s.At(0, 1), gfx::clRed);
  EXPECT_EQ(s.At(1, 1), gfx::clSilver);
  EXPECT_EQ(s.At(8, 3), gfx::clRed);
  EXPECT_EQ(s.At(119, 109), gfx::clSilver);
  s.painter->SetStateMark(classes::csDesigning, true);
  // The silver fill is gone from this callback, so the white pixel is the bare face: in the
  // designing state no shade is drawn.
  s.Draw([](TPainter& p) { p.DrawDisabledShade(gfx::clRed); });
  EXPECT_EQ(s.At(1, 0), gfx::clWhite);
}

// The left edge of the dark pixels in the painter, and the top edge.
gfx::TPoint InkCorner(const Scene& s) {
  // Stays at INT32_MAX when every pixel is white, which the caller tests to detect that no text
  // came out. The two minima are taken separately and may come from different pixels.
  gfx::TPoint corner{INT32_MAX, INT32_MAX};
  for (int y = 0; y < s.painter->Height(); ++y)
    for (int x = 0; x < s.painter->Width(); ++x)
      if (s.At(x, y) != gfx::clWhite) corner = {std::min(corner.x, x), std::min(corner.y, y)};
  return corner;
}

TEST(DrawTextBox, PlacesTheTextByItsAlignments) {
  Scene s;
  TGFont font;
  font.SetFontType(ftProp16);
  gfx::TCanvas& c = s.painter->Canvas();
  // The charset is applied before the font is copied to the canvas, so that the extent is measured
  // with the font in its final state.
  font.ApplyCharset();
  c.Font() = font.Font();
  const gfx::TSize extent = c.TextExtent("WM");
  auto draw = [&](TextHorAlign h, TextVerAlign v) {
    // The alignments are captured by value because the painter keeps the callback after this
    // lambda returns; the font lives until the end of the test.
    s.Draw([&font, h, v](TPainter& p) { p.DrawTextBox(font, 10, 10, 100, 90, h, v, "WM"); });
    return InkCorner(s);
  };
  gfx::TPoint topLeft = draw(thLeft, tvTop);
  ASSERT_NE(topLeft.x, INT32_MAX) << "no text drawn";
  gfx::TPoint bottomRight = draw(thRight, tvBottom);
  // Comparing two ink corners cancels the blank margin the glyphs have inside their cells. Right
  // alignment keeps one pixel free: for a text 30 wide the shift is 100 - 1 - 30 = 69. Bottom
  // alignment has no such pixel.
  EXPECT_EQ(bottomRight.x - topLeft.x, 100 - 1 - extent.cx);
  EXPECT_EQ(bottomRight.y - topLeft.y, 90 - extent.cy);
  gfx::TPoint centre = draw(thCenter, tvCenter);
  EXPECT_EQ(centre.x - topLeft.x, (100 - extent.cx) / 2);
  EXPECT_EQ(centre.y - topLeft.y, (90 - extent.cy) / 2);
  // Cut to the box.
  s.Draw([&font](TPainter& p) { p.DrawTextBox(font, 10, 10, 6, 90, thLeft, tvTop, "WM"); });
  EXPECT_EQ(s.At(16, topLeft.y + 4), gfx::clWhite);
  for (int y = 0; y < s.painter->Height(); ++y)
    for (int x = 16; x < s.painter->Width(); ++x) ASSERT_EQ(s.At(x, y), gfx::clWhite) << x << "," << y;
}

TEST(VisualComponent, IsAnOpaqueHundredByFiftyControlThatPaintsFrameThenContent) {
  TVisualComponent c;
  EXPECT_EQ(c.Width(), 100);
  EXPECT_EQ(c.Height(), 50);
  EXPECT_TRUE(c.ControlStyle().Contains(ui::csOpaque));
  EXPECT_TRUE(c.ControlStyle().Contains(ui::csCaptureMouse));
  EXPECT_TRUE(c.ControlStyle().Contains(ui::csClickEvents));
  EXPECT_TRUE(c.ControlStyle().Contains(ui::csSetCaption));
  EXPECT_FALSE(c.ControlStyle().Contains(ui::csFocusOnClick));
  EXPECT_TRUE(c.IsEmpty());
}

TEST(VisualComponent, RepaintInvalidatesItselfAndItsChildComponentsOnAForm) {
  Scene s;
  auto* inner = new TPainter(s.painter, gfx::Bounds(5, 5, 30, 30));
  auto* plain = new ui::testing::TSwatch(s.painter, "Plain", gfx::Bounds(50, 5, 30, 30), gfx::clLime);
  // Drains the first paints of the new children; otherwise their update regions would not be
  // empty, and the checks could not tell what Repaint added.
  ui::ProcessAllMessages();
  s.painter->Repaint();
  EXPECT_FALSE(ui::GetUpdateRegion(s.painter->Handle()).IsEmpty());
  EXPECT_FALSE(ui::GetUpdateRegion(inner->Handle()).IsEmpty());
  EXPECT_TRUE(ui::GetUpdateRegion(plain->Handle()).IsEmpty());
  ui::ProcessAllMessages();

  // Not while it is being loaded; a font it owns repaints it.
  s.painter->SetStateMark(classes::csLoading, true);
  s.painter->Repaint();
  EXPECT_TRUE(ui::GetUpdateRegion(s.painter->Handle()).IsEmpty());
  s.painter->SetStateMark(classes::csLoading, false);
  // The font gets the painter as its owner, and changing its type must reach that owner. The
  // region was just seen to be empty, so whatever is in it below comes from the font.
  TGFont font(s.painter);
  font.SetFontType(ftProp20);
  EXPECT_FALSE(ui::GetUpdateRegion(s.painter->Handle()).IsEmpty());
}

// A top-level control that is not a form.
class TTopLevel : public ui::TCustomControl {
  ORB_CLASS(TTopLevel, ui::TCustomControl)

 public:
  TTopLevel() {
    SetBounds(500, 300, 200, 100);
    CreateTopLevelHandle();
    SetVisible(true);
    ui::ShowWindow(Handle(), true);
  }
};

TEST(VisualComponent, WithoutAFormAmongItsAncestorsRepaintAndInvalidateAreaDoNothing) {
  TTopLevel top;
  auto* c = new TPainter(&top, gfx::Bounds(10, 10, 50, 30));
  ui::ProcessAllMessages();
  // The component must have a window, or the empty update region below would prove nothing about
  // the missing form.
  ASSERT_TRUE(c->HandleAllocated());
  c->Repaint();
  c->InvalidateArea(0, 0, 10, 10);
  EXPECT_TRUE(ui::GetUpdateRegion(c->Handle()).IsEmpty());

  Scene s;
  s.painter->InvalidateArea(4, 5, 10, 6);
  EXPECT_EQ(ui::GetUpdateRegion(s.painter->Handle()).Rects(), std::vector<TRect>{gfx::Bounds(4, 5, 10, 6)});
}

TEST(VisualComponent, MouseOperationsAndTheMouseDownHook) {
  Scene s;
  auto* other = new TPainter(&s.form, gfx::Bounds(200, 20, 50, 50));
  ui::ProcessAllMessages();
  gfx::TPoint at = s.painter->ClientToScreen({7, 9});
  ui::InjectMouseMove(at);
  ui::InjectButton(true, true, at);
  ui::InjectButton(true, false, at);
  ui::InjectMouseMove(other->ClientToScreen({1, 1}));
  ui::ProcessAllMessages();
  // The leave entry reads 0,0 wherever the mouse went, because WMMouseLeave passes fixed zeros to
  // MouseLeft.
  EXPECT_EQ(s.painter->log, (std::vector<std::string>{"moved 7,9", "pressed 7,9", "released inside", "left 0,0"}));

  // The hook sees the press first and hands it to another component.
  struct THook : classes::TObject {
    TVisualComponent* replacement = nullptr;
    int seen = 0;
    // The target comes by reference, and WMLButtonDown presses whatever it holds afterwards; null
    // would drop the press.
    void OnMouseDown(TVisualComponent*& target, TMessage& m) {
      ++seen;
      EXPECT_EQ(m.Msg, ui::WM_LBUTTONDOWN);
      target = replacement;
    }
  } hook;
  hook.replacement = other;
  MouseDownHook = TMouseDownHook::Bind<&THook::OnMouseDown>(&hook);
  s.painter->log.clear();
  ui::InjectButton(true, true, at);
  ui::InjectButton(true, false, at);
  ui::ProcessAllMessages();
  // The hook is a global bound to an object on this test's stack, so it must be unbound before
  // that object goes away.
  MouseDownHook = {};
  EXPECT_EQ(hook.seen, 1);
  // The position is taken from the original message and not converted, so `other` sees the point
  // in the first painter's coordinates. The release does not pass through the hook and stays with
  // the first painter.
  EXPECT_EQ(other->log.back(), "pressed 7,9");
  EXPECT_EQ(s.painter->log, (std::vector<std::string>{"released inside"}));
}

TEST(VisualComponent, ShowingAndFocusChangesBecomeTheLibrarysMessages) {
  Scene s;
  auto* second = new TPainter(&s.form, gfx::Bounds(200, 20, 50, 50));
  ui::ProcessAllMessages();
  s.painter->SetTabStop(true);
  second->SetTabStop(true);
  // Drops the messages that showing the form and setting up have caused, so the list compared
  // below holds only the four changes that follow.
  s.painter->library.clear();
  s.painter->SetFocus();
  // Moving the focus away before hiding the painter keeps the hiding from adding a focus message
  // of its own.
  second->SetFocus();
  s.painter->SetVisible(false);
  s.painter->SetVisible(true);
  using M = std::pair<uint32_t, WPARAM>;
  EXPECT_EQ(s.painter->library,
            (std::vector<M>{{GM_FOCUSCHANGED, 1}, {GM_FOCUSCHANGED, 0}, {GM_SHOWCHANGED, 0}, {GM_SHOWCHANGED, 1}}));
}

TEST(VisualComponent, KeyDownsGoOnToTheParentsWindowAndActivityIsRecorded) {
  Scene s;
  struct TKeyForm : TTargetForm {
    std::vector<WPARAM> keys;
    void WndProc(TMessage& m) override {
      if (m.Msg == ui::WM_KEYDOWN) keys.push_back(m.WParam);
      TTargetForm::WndProc(m);
    }
  } form;
  auto* c = new TPainter(&form, gfx::Bounds(0, 0, 50, 50));
  // The form needs a window before the key is sent: WMKeyDown forwards to the parent only when the
  // parent's handle is allocated, and otherwise handles the key itself.
  form.Show();
  c->Perform(ui::WM_KEYDOWN, 'Q', ui::MakeKeyLParam(1, 0x10, 0));
  EXPECT_EQ(form.keys, std::vector<WPARAM>{'Q'});

  ui::testing::TManualClock clock;
  MarkActivity();
  EXPECT_EQ(LastActivityTick, clock.Now());
  // Unsigned subtraction gives the distance to the wrap: at 1000 it is 4294966296, and the sum is
  // 0 modulo 2^32. A tick of 0 is recorded as 0xFFFFFFFF, so the stored value is not 0 even then.
  clock.Advance(0u - clock.Now());  // the tick count wraps to 0
  MarkActivity();
  EXPECT_EQ(LastActivityTick, 0xFFFFFFFFu);
}

TEST(VisualComponent, DisablingItOnAFormRepaintsItAndAGraphicIsDrawnInsideTheClient) {
  Scene s;
  s.painter->SetEnabled(false);
  EXPECT_FALSE(ui::GetUpdateRegion(s.painter->Handle()).IsEmpty());
  ui::ProcessAllMessages();
  TVisualComponent loose;  // no form: nothing to repaint, nothing fails
  loose.SetEnabled(false);

  ui::TBitmap picture;
  gfx::TBitmap image(30, 20);
  image.Canvas().Brush().Color = gfx::clMaroon;
  image.Canvas().FillRect({0, 0, 30, 20});
  picture.SetImage(image);
  struct TGraphic : TPainter {
    using TPainter::TPainter;
    const ui::TBitmap* graphic = nullptr;
    void PaintContent() override {
      TPainter::PaintContent();
      // The picture is 30 wide and the client 120, so of columns 100 to 129 only those up to 119
      // show; its rows are 5 to 24.
      DrawGraphic(100, 5, graphic);
      DrawGraphic(0, 0, nullptr);
    }
  };
  auto* g = new TGraphic(&s.form, gfx::Bounds(200, 20, 120, 60));
  // Set before the queue is drained, so the paint that the pixels below come from already has the
  // picture.
  g->graphic = &picture;
  ui::ProcessAllMessages();
  EXPECT_EQ(PixelAt(*g, 100, 5), gfx::clMaroon);
  EXPECT_EQ(PixelAt(*g, 119, 24), gfx::clMaroon);
  EXPECT_EQ(PixelAt(*g, 99, 5), gfx::clWhite);
  EXPECT_EQ(PixelAt(*g, 120, 5), gfx::clSilver);  // cut to the client: the form beside it
}

TEST(VisualComponent, ShowingChainAndClientClip) {
  Scene s;
  auto* inner = new TPainter(s.painter, gfx::Bounds(5, 5, 30, 30));
  EXPECT_TRUE(inner->IsShowingChain());
  s.painter->SetVisible(false);
  // The inner component was not hidden itself; the answer depends on its ancestors as well.
  EXPECT_FALSE(inner->IsShowingChain());
  s.painter->SetVisible(true);
  ui::ProcessAllMessages();
  s.Draw([](TPainter& p) {
    p.ClipToClient();
    p.Canvas().Brush().Color = gfx::clRed;
    // Reaches far beyond the client on all sides, so the silver pixel beside the painter shows
    // that the fill was held to it.
    p.Canvas().FillRect({-50, -50, 500, 500});
  });
  EXPECT_EQ(s.At(0, 0), gfx::clRed);
  EXPECT_EQ(PixelAt(*s.painter, 120, 5), gfx::clSilver);  // beside it: the form
}

}  // namespace
}  // namespace components
