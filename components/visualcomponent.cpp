// TVisualComponent: creation, painting and the drawing primitives. Its messages and routing: visualmessages.cpp.
#include "components/visualcomponent.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/window.h"

namespace components {

namespace {
constinit bool gRepaintUnderWay = false;

// Holds the flag for one scope, so Repaint clears it on its early return as well. The destructor
// stores false rather than the earlier value, so two must not be nested; Repaint tests the flag
// before it makes one.
class TRepaintFlag {
 public:
  TRepaintFlag() { gRepaintUnderWay = true; }
  ~TRepaintFlag() { gRepaintUnderWay = false; }
};

void SolidBrush(gfx::TCanvas& c, TColor color) {
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  c.Brush().Color = color;
}
}  // namespace

bool RepaintUnderWay() { return gRepaintUnderWay; }

TVisualComponent::TVisualComponent(classes::TComponent* owner) : TCustomControl(owner) {
  SetControlStyle({ui::csCaptureMouse, ui::csClickEvents, ui::csSetCaption, ui::csOpaque});
  SetBounds(Left(), Top(), 100, 50);
}

void TVisualComponent::Repaint() {
  if (gRepaintUnderWay || !HandleAllocated() || HasState(classes::csLoading) || HasState(classes::csReading))
    return;
  TRepaintFlag flag;
  if (!ui::GetParentForm(this)) return;
  ui::InvalidateRect(Handle(), nullptr, true);
  // Only direct children are reached; the windows of their own children are not invalidated here.
  for (int i = 0; i < ControlCount(); ++i) {
    auto* child = classes::As<TVisualComponent>(Controls(i));
    if (child && child->HandleAllocated()) ui::InvalidateRect(child->Handle(), nullptr, true);
  }
}

void TVisualComponent::FontChanged() {
  if (!gRepaintUnderWay) Repaint();
}

void TVisualComponent::Paint() {
  // The frame and face go first because the content is drawn over them.
  PaintFrame();
  PaintContent();
}

void TVisualComponent::PaintContent() { TCustomControl::Paint(); }

void TVisualComponent::MouseLifted(int32_t, int32_t) { MouseReleased(true); }

void TVisualComponent::DrawGraphic(int32_t x, int32_t y, const ui::TBitmap* graphic) {
  ClipToClient();
  if (graphic) Canvas().Draw(x, y, graphic->Image());
}

std::vector<TRect> TVisualComponent::RegionPieces(const TRect& box) const {
  std::vector<TRect> pieces;
  if (paintRects_.empty() || box.IsEmpty()) return pieces;
  // The region is in screen coordinates and the box in client ones. With the client origin at
  // (200, 100), a region rectangle (210, 110)-(260, 140) becomes (10, 10)-(60, 40), and a box (0,
  // 0)-(30, 30) keeps the piece (10, 10)-(30, 30).
  gfx::TPoint origin = ClientToScreen({0, 0});
  for (const TRect& r : paintRects_) {
    TRect piece = gfx::Intersect(gfx::Offset(r, -origin.x, -origin.y), box);
    if (!piece.IsEmpty()) pieces.push_back(piece);
  }
  return pieces;
}

void TVisualComponent::FillArea(int32_t x, int32_t y, int32_t w, int32_t h, TColor color) {
  std::vector<TRect> pieces = RegionPieces(gfx::Bounds(x, y, w, h));
  if (pieces.empty()) return;
  gfx::TCanvas& c = Canvas();
  SolidBrush(c, ResolveColor(color));
  for (const TRect& p : pieces) c.FillRect(p);
}

void TVisualComponent::DrawBevel(int32_t x, int32_t y, int32_t w, int32_t h, TColor topLeft, TColor bottomRight) {
  FillArea(x, y, w, 1, topLeft);
  FillArea(x, y, 1, h, topLeft);
  // The order decides the shared corners: the top right and bottom left pixels were filled with
  // topLeft above and are now overwritten, so they end in bottomRight.
  FillArea(x, y + h - 1, w, 1, bottomRight);
  FillArea(x + w - 1, y, 1, h, bottomRight);
}

void TVisualComponent::DrawFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t thickness, TColor color) {
  gfx::TCanvas& c = Canvas();
  SolidBrush(c, ResolveColor(color));
  for (int32_t k = 0; k < thickness; ++k) {
    // Each ring loses a pixel on every side. A 6 x 4 box with thickness 5 draws rings of 6 x 4 and
    // 4 x 2, then stops because the third would have no height.
    TRect ring = gfx::Rect(x + k, y + k, x + w - k, y + h - k);
    if (ring.IsEmpty()) break;
    c.FrameRect(ring);
  }
}

void TVisualComponent::FillGradient(int32_t x, int32_t y, int32_t w, int32_t h, TColor a, TColor b, int kind) {
  if (kind != gkVertical && kind != gkHorizontal) return;
  std::vector<TRect> pieces = RegionPieces(gfx::Bounds(x, y, w, h));
  if (pieces.empty()) return;
  const TColor ca = ResolveColor(a), cb = ResolveColor(b);
  const bool vertical = kind == gkVertical;
  // The box is filled one band of a pixel at a time: band k of the box's n + 1 bands takes the colour at k of n
  // between a and b. Each band has that colour whichever pieces of the region it is painted in, so that a
  // gradient repainted in parts shows the pixels it shows when painted whole.
  const int32_t n = (vertical ? h : w) - 1;
  gfx::TCanvas& c = Canvas();
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  for (const TRect& p : pieces) {
    const int32_t from = vertical ? p.top : p.left, to = vertical ? p.bottom : p.right;
    for (int32_t band = from; band < to; ++band) {
      // The step counts from the box's edge, not from the piece's. In a vertical box at y 10 with
      // height 5, n is 4 and row 12 is step 2, halfway between the colours, even when the piece
      // begins at row 12.
      c.Brush().Color = GradientColor(ca, cb, n, band - (vertical ? y : x));
      c.FillRect(vertical ? gfx::Rect(p.left, band, p.right, band + 1) : gfx::Rect(band, p.top, band + 1, p.bottom));
    }
  }
}

void TVisualComponent::DrawTextBox(TGFont& font, int32_t x, int32_t y, int32_t w, int32_t h, TextHorAlign horAlign,
                                   TextVerAlign verAlign, std::string_view text, int32_t shift) {
  std::vector<TRect> pieces = RegionPieces(gfx::Bounds(x, y, w, h));
  if (pieces.empty()) return;
  if (text.empty()) text = " ";
  gfx::TCanvas& c = Canvas();
  font.ApplyCharset();
  // The font must be set before the text is measured, since the placement below rests on that
  // extent.
  c.Font() = font.Font();
  c.Brush().Style = gfx::TBrushStyle::bsClear;
  const gfx::TSize extent = c.TextExtent(text);
  // In a box at x 10 of width 100, a text 40 wide starts at 10 on the left, 40 centred and 69 on
  // the right, where one pixel stays free. A centred text wider than the box starts before its
  // left edge.
  const int32_t placed = horAlign == thCenter ? x + (w - extent.cx) / 2 : horAlign == thRight ? x + w - 1 - extent.cx : x;
  const int32_t left = gfx::SaturatedAdd(placed, -shift);
  const int32_t top = verAlign == tvCenter ? y + (h - extent.cy) / 2 : verAlign == tvBottom ? y + h - extent.cy : y;
  // The whole text is drawn from the same point for each piece and cut to it, so the parts join up
  // across pieces.
  for (const TRect& p : pieces) c.TextRect(p, left, top, text);
}

void TVisualComponent::FillSolid(int32_t x, int32_t y, int32_t w, int32_t h, TColor color) {
  gfx::TCanvas& c = Canvas();
  SolidBrush(c, ResolveColor(color));
  c.FillRect(gfx::Bounds(x, y, w, h));
}

void TVisualComponent::DrawDisabledShade(TColor color) {
  if (HasState(classes::csDesigning)) return;
  const TRect client = ClientRect();
  if (client.IsEmpty()) return;
  gfx::TCanvas& c = Canvas();
  // What was painted goes into a work bitmap, the pattern is laid over it there (its clear bits keep the pixels),
  // and the result comes back: so the checkerboard starts at the client rectangle's corner.
  gfx::TBitmap work(client.Width(), client.Height());
  gfx::TCanvas& wc = work.Canvas();
  // The bitmap behind the canvas is read in its own coordinates, so the canvas origin is added for
  // this copy; the copy back goes through the canvas and needs only client coordinates.
  const gfx::TPoint origin = c.Origin();
  wc.BitBlt(0, 0, client.Width(), client.Height(), c.Bitmap(), origin.x + client.left, origin.y + client.top,
            gfx::cmSrcCopy);
  wc.Brush().Style = gfx::TBrushStyle::bsPattern;
  wc.Brush().Pattern = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  wc.Brush().Color = ResolveColor(color);
  wc.Brush().PatternBackColor = gfx::clNone;
  wc.FillRect({0, 0, client.Width(), client.Height()});
  c.BitBlt(client.left, client.top, client.Width(), client.Height(), work, 0, 0, gfx::cmSrcCopy);
}

void TVisualComponent::InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Unlike Repaint, this also works while a library repaint is under way or the component is
  // loading, and it leaves child windows alone.
  if (!HandleAllocated() || !ui::GetParentForm(this)) return;
  TRect r = gfx::Bounds(x, y, w, h);
  ui::InvalidateRect(Handle(), &r, true);
}

void TVisualComponent::ClipToClient() { Canvas().SetClipRect(ClientRect()); }

bool TVisualComponent::IsShowingChain() const {
  // Starts with the component itself and ends at the control without a parent. Whether a window
  // exists is not tested, so UpdateCaret checks the handle separately.
  for (const ui::TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

}  // namespace components
