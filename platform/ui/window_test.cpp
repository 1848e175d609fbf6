#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

namespace ui {
namespace {

using testing::TSwatch;

// A form at (10, 20) with two overlapping swatches: A (red) behind B (blue), B made later.
struct Scene {
  TForm form;
  TSwatch* a;
  TSwatch* b;
  Scene() {
    form.SetBounds(10, 20, 200, 150);
    form.SetColor(gfx::clWhite);
    a = new TSwatch(&form, "A", gfx::Rect(10, 10, 90, 70), gfx::clRed);
    b = new TSwatch(&form, "B", gfx::Rect(50, 30, 170, 120), gfx::clBlue);
    form.Show();
    ProcessAllMessages();
  }
  TColor At(int x, int y) const { return ScreenBitmap().Pixel(10 + x, 20 + y); }  // form client coordinates
};

TEST(Window, OverlappingSiblingsShowTheFrontOne) {
  Scene s;
  EXPECT_EQ(s.At(20, 20), gfx::clRed);
  EXPECT_EQ(s.At(60, 40), gfx::clBlue);  // in both: B lies in front
  EXPECT_EQ(s.At(150, 100), gfx::clBlue);
  EXPECT_EQ(s.At(5, 5), gfx::clWhite);
  BringWindowToTop(s.a->Handle());
  ProcessAllMessages();
  EXPECT_EQ(s.At(60, 40), gfx::clRed);
  EXPECT_EQ(WindowFromPoint({10 + 60, 20 + 40}), s.a->Handle());
  EXPECT_EQ(WindowFromPoint({10 + 100, 20 + 100}), s.b->Handle());
  EXPECT_EQ(WindowFromPoint({10 + 5, 20 + 5}), s.form.Handle());
  EXPECT_EQ(WindowFromPoint({5, 5}), 0u);
  SaveScreenshot(testing::OutputPath("siblings.png").c_str());
}

TEST(Window, ThePaintOfAnInvalidatedPartTouchesOnlyThatPart) {
  Scene s;
  s.a->paints.clear();
  s.b->paints.clear();
  s.a->fill = gfx::clLime;  // paints from now on in green, but only where it is asked to
  TRect part = gfx::Rect(5, 5, 25, 15);
  InvalidateRect(s.a->Handle(), &part, false);
  EXPECT_EQ(GetUpdateRegion(s.a->Handle()).Rects(), std::vector<TRect>{part});
  ProcessAllMessages();
  ASSERT_EQ(s.a->paints.size(), 1u);
  EXPECT_EQ(s.a->paints[0], std::vector<TRect>{gfx::Offset(part, 20, 30)});  // screen coordinates
  EXPECT_TRUE(s.b->paints.empty());
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 90; ++x) {
      TColor want = x >= 15 && x < 35 && y >= 15 && y < 25 ? gfx::clLime
                    : x >= 50 && y >= 30                   ? gfx::clBlue
                    : x >= 10 && y >= 10                   ? gfx::clRed
                                                           : gfx::clWhite;
      ASSERT_EQ(s.At(x, y), want) << x << "," << y;
    }

  // A part under the front sibling: the paint region leaves the covered part out, and B keeps its pixels.
  part = gfx::Rect(30, 10, 80, 40);
  InvalidateRect(s.a->Handle(), &part, false);
  ProcessAllMessages();
  ASSERT_EQ(s.a->paints.size(), 2u);
  TRegion want(gfx::Offset(part, 20, 30));
  want.Subtract(GetScreenRect(s.b->Handle()));
  TRegion got(s.a->paints[1]);
  int64_t wantArea = 0, gotArea = 0;
  for (const TRect& r : want.Rects()) wantArea += int64_t{r.Width()} * r.Height();
  for (const TRect& r : got.Rects()) gotArea += int64_t{r.Width()} * r.Height();
  EXPECT_EQ(gotArea, wantArea);
  EXPECT_FALSE(got.Contains(10 + 10 + 50, 20 + 10 + 30));
  EXPECT_EQ(s.At(70, 40), gfx::clBlue);
  EXPECT_EQ(s.At(45, 35), gfx::clLime);
}

TEST(Window, HidingMovingAndDestroyingRepaintWhatWasCovered) {
  Scene s;
  s.b->SetVisible(false);
  ProcessAllMessages();
  EXPECT_EQ(s.At(60, 40), gfx::clRed);
  EXPECT_EQ(s.At(150, 100), gfx::clWhite);
  s.b->SetVisible(true);
  s.b->SetLeft(100);
  ProcessAllMessages();
  EXPECT_EQ(s.At(60, 40), gfx::clRed);
  EXPECT_EQ(s.At(110, 40), gfx::clBlue);
  delete s.b;
  ProcessAllMessages();
  EXPECT_EQ(s.At(110, 40), gfx::clWhite);
  EXPECT_EQ(s.form.ControlCount(), 1);
}

TEST(Window, CoordinatesAndRectangleArithmetic) {
  Scene s;
  EXPECT_EQ(ClientToScreen(s.b->Handle(), {1, 2}), (TPoint{10 + 50 + 1, 20 + 30 + 2}));
  EXPECT_EQ(ScreenToClient(s.b->Handle(), {61, 52}), (TPoint{1, 2}));
  EXPECT_EQ(s.b->ClientToScreen({0, 0}), (TPoint{60, 50}));
  EXPECT_EQ(GetScreenRect(s.a->Handle()), gfx::Rect(20, 30, 100, 90));
  EXPECT_EQ(Intersect(gfx::Rect(0, 0, 10, 10), gfx::Rect(5, 5, 20, 20)), gfx::Rect(5, 5, 10, 10));
  EXPECT_TRUE(Intersect(gfx::Rect(0, 0, 10, 10), gfx::Rect(10, 0, 20, 10)).IsEmpty());
  // Drawing outside a paint is held to what shows of the window.
  gfx::TCanvas& c = s.a->Canvas();
  c.Brush().Color = gfx::clYellow;
  c.FillRect({0, 0, 90, 70});
  EXPECT_EQ(s.At(15, 15), gfx::clYellow);
  EXPECT_EQ(s.At(60, 40), gfx::clBlue);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(Controls, ShowingChangesReachEveryChildAndLayoutFollowsAlignAnchorsAndScaling) {
  testing::TMessageLog log;
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  auto* panel = new testing::TSwatch(&form, "P", gfx::Rect(0, 0, 50, 50), gfx::clGray, &log);
  panel->SetControlStyle({csAcceptsControls, csOpaque});
  auto* child = new testing::TSwatch(panel, "C", gfx::Rect(5, 5, 20, 20), gfx::clRed, &log);
  panel->watched = child->watched = {CM_SHOWINGCHANGED};
  form.Show();
  EXPECT_EQ(log, (testing::TMessageLog{"P:SHOWING", "C:SHOWING"}));
  EXPECT_TRUE(child->Showing());
  panel->SetVisible(false);
  EXPECT_FALSE(child->Showing());
  EXPECT_EQ(log.size(), 4u);
  panel->SetVisible(true);

  // Align: the panel takes the top 50 pixels; a right-anchored child keeps its distance to the right edge.
  panel->SetAlign(alTop);
  EXPECT_EQ(panel->BoundsRect(), gfx::Rect(0, 0, 200, 50));
  child->SetAnchors({akTop, akRight});
  form.SetWidth(260);
  EXPECT_EQ(panel->Width(), 260);
  EXPECT_EQ(child->Left(), 65);

  // Scaling works on the edges: the size comes from the scaled edges.
  auto* loose = new testing::TSwatch(&form, "L", gfx::Bounds(3, 3, 3, 3), gfx::clBlue);
  loose->ScaleBounds(2, 3, 2, 3);  // 3/2 both ways: edges 3 and 6 become 5 (4.5 rounds up) and 9
  EXPECT_EQ(loose->BoundsRect(), gfx::Rect(5, 5, 9, 9));
  EXPECT_EQ(MulDivRound(-3, 3, 2), -5);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(15));
  EXPECT_EQ(ColorToRGB(SystemColor(0x65)), gfx::clBlack);  // an index the platform does not know
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456);
}

TEST(Controls, AFormThatTheSystemMovesAndSizesTakesTheBoundsAndLaysOutItsChildren) {
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  form.SetColor(gfx::clWhite);
  auto* strip = new testing::TSwatch(&form, "Strip", gfx::Rect(0, 0, 200, 20), gfx::clBlue);
  strip->SetAlign(alBottom);
  auto* corner = new testing::TSwatch(&form, "Corner", gfx::Rect(150, 10, 190, 30), gfx::clRed);
  corner->SetAnchors({akTop, akRight});
  form.Show();
  ProcessAllMessages();
  PostMessage(form.Handle(), WM_MOVE, 0, MakeMouseLParam(30, 40));
  PostMessage(form.Handle(), WM_SIZE, 0, MakeMouseLParam(300, 150));
  ProcessAllMessages();
  EXPECT_EQ(form.BoundsRect(), gfx::Bounds(30, 40, 300, 150));
  EXPECT_EQ(GetScreenRect(form.Handle()), gfx::Bounds(30, 40, 300, 150));
  EXPECT_EQ(strip->BoundsRect(), gfx::Rect(0, 130, 300, 150));
  EXPECT_EQ(corner->BoundsRect(), gfx::Rect(250, 10, 290, 30));
  EXPECT_EQ(ScreenBitmap().Pixel(30 + 10, 40 + 140), gfx::clBlue);
  EXPECT_EQ(ScreenBitmap().Pixel(30 + 260, 40 + 20), gfx::clRed);
  EXPECT_EQ(ScreenBitmap().Pixel(30 + 100, 40 + 60), gfx::clWhite);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Windows that overlap at random, two levels deep, some hidden, against the screen worked out pixel by pixel: the
// front-most shown window at each pixel, its children before it, each cut to its parent.
class Overlaps : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;
  void SetUp() override { SetScreenSize(kWidth, kHeight); }
  void TearDown() override {
    for (HWND h : GetTopLevelWindows()) DestroyWindow(h);
    SetScreenSize(1024, 768);
  }

  // The window that shows at the screen point, or 0.
  static HWND Owner(TPoint p) {
    const std::vector<HWND> tops = GetTopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
      if (HWND h = OwnerAmong(*it, p)) return h;
    return 0;
  }
  static HWND OwnerAmong(HWND w, TPoint p) {
    if (!IsWindowShown(w) || !GetScreenRect(w).Contains(p.x, p.y)) return 0;
    const std::vector<HWND> children = GetChildren(w);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (HWND h = OwnerAmong(*it, p)) return h;
    return w;
  }
  static std::vector<HWND> All() {
    std::vector<HWND> all;
    std::function<void(HWND)> walk = [&](HWND h) {
      all.push_back(h);
      for (HWND c : GetChildren(h)) walk(c);
    };
    for (HWND h : GetTopLevelWindows()) walk(h);
    return all;
  }
  // The owner of every pixel, row by row.
  static std::vector<HWND> Owners() {
    std::vector<HWND> owners;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) owners.push_back(Owner({x, y}));
    return owners;
  }
  // A region of each window, in screen coordinates.
  template <class F>
  static std::vector<std::pair<HWND, TRegion>> ScreenRegions(F&& regionOf) {
    std::vector<std::pair<HWND, TRegion>> list;
    for (HWND h : All()) {
      TRegion r = regionOf(h);
      const TPoint o = ClientToScreen(h, {0, 0});
      r.Offset(o.x, o.y);
      list.emplace_back(h, std::move(r));
    }
    return list;
  }
  // Every window's visible region holds exactly the pixels it owns, and the point lookup agrees.
  static void ExpectScreenAgrees(const std::vector<HWND>& owners) {
    for (HWND h : All()) {
      const TRegion visible = GetVisibleRegion(h);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          ASSERT_EQ(visible.Contains(x, y), owners[static_cast<size_t>(y * kWidth + x)] == h)
              << "window " << h << " at " << x << "," << y;
    }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(WindowFromPoint({x, y}), owners[static_cast<size_t>(y * kWidth + x)]) << x << "," << y;
  }
};

TEST_F(Overlaps, VisibleRegionsPointsAndExposedAreasFollowTheWindowsInFront) {
  std::mt19937 rng(25);
  auto randomBounds = [&](int w, int h) {
    std::uniform_int_distribution<int> x(-8, w), y(-8, h), size(1, 40);
    return gfx::Bounds(x(rng), y(rng), size(rng), size(rng));
  };
  std::vector<HWND> windows;
  for (int i = 0; i < 6; ++i) {
    HWND top = CreateWindow(nullptr, 0, randomBounds(kWidth, kHeight));
    ShowWindow(top, rng() % 5 != 0);
    windows.push_back(top);
    for (int k = 0; k < 5; ++k) {
      HWND child = CreateWindow(nullptr, top, randomBounds(30, 30));
      ShowWindow(child, rng() % 4 != 0);
      windows.push_back(child);
    }
  }
  ExpectScreenAgrees(Owners());
  for (int step = 0; step < 40; ++step) {
    ProcessAllMessages();  // every update region painted (validated)
    const HWND h = windows[rng() % windows.size()];
    if (!IsWindow(h)) continue;
    const std::vector<HWND> before = Owners();
    switch (rng() % 5) {
      case 0: ShowWindow(h, !IsWindowShown(h)); break;
      case 1: BringWindowToTop(h); break;
      case 2: SetWindowBounds(h, randomBounds(GetParent(h) ? 30 : kWidth, GetParent(h) ? 30 : kHeight)); break;
      case 3: SetParent(h, GetParent(h) ? 0 : windows[rng() % windows.size()]); break;
      case 4: DestroyWindow(h); break;
    }
    const std::vector<HWND> after = Owners();
    ExpectScreenAgrees(after);
    // What the step uncovers or covers is given to the windows that show there now, and only to them.
    const auto updates = ScreenRegions([](HWND w) { return GetUpdateRegion(w); });
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t at = static_cast<size_t>(y * kWidth + x);
        bool updated = false;
        for (const auto& [w, update] : updates) {
          if (!update.Contains(x, y)) continue;
          ASSERT_EQ(w, after[at]) << "step " << step << " at " << x << "," << y;
          updated = true;
        }
        const bool uncovered = after[at] != before[at] && after[at] != 0;
        ASSERT_TRUE(updated || !uncovered) << "step " << step << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace ui
