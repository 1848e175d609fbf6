/*
 * Turns style, border and shadow settings into a painted frame and a client rectangle, and turns
 * window messages into events. FrameInset is the measure both sides share: GetClientRect keeps
 * content inside it, and PaintFrame's bevel rings must end exactly there. Setters that change the
 * inset go through FrameChanged, which realigns the children before repainting. Repaint first asks
 * HoldingPanel for a lock on the way up and, if there is one, leaves a mark for that panel's
 * EndUpdate. Message handlers either finish a message themselves or hand it on to the inherited
 * path.
 */
#include "components/basepanel.h"

#include "platform/ui/input.h"

namespace components {

TBasePanel::TBasePanel(classes::TComponent* owner)
    : TVisualComponent(owner), borderColor_(DefBorderColor), gradColor_(DefPanelColor) {
  SetColor(DefPanelColor);
}

void TBasePanel::Publish(classes::Publisher<TBasePanel>& p) {
  using ui::TControl, ui::TWinControl;
  p.Property("Color", &TControl::Color, &TBasePanel::SetColor).Type(classes::ColorTypeInfo());
  p.Property("BorderColor", &TBasePanel::BorderColor, &TBasePanel::SetBorderColor).Type(classes::ColorTypeInfo());
  p.Property("Left", &TControl::Left, &TControl::SetLeft);
  p.Property("Top", &TControl::Top, &TControl::SetTop);
  p.Property("Width", &TControl::Width, &TControl::SetWidth);
  p.Property("Height", &TControl::Height, &TControl::SetHeight);
  p.Property("ShadowWidth", &TBasePanel::ShadowWidth, &TBasePanel::SetShadowWidth);
  p.Property("OnClick", &TBasePanel::OnClick);
  p.Property("BorderWidth", &TBasePanel::BorderWidth, &TBasePanel::SetBorderWidth);
  p.Property("OnShow", &TBasePanel::OnShow);
  p.Property("OnHide", &TBasePanel::OnHide);
  p.Property("OnFocus", &TBasePanel::OnFocus);
  p.Property("OnLostFocus", &TBasePanel::OnLostFocus);
  p.Property("OnCNKeyDown", &TBasePanel::OnCNKeyDown);
  p.Property("OnOperation", &TBasePanel::OnOperation);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(ui::alNone);
  p.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(ui::TAnchors{ui::akLeft, ui::akTop});
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
}

void TBasePanel::DeclareMessages(ui::MessageDeclarer<TBasePanel>& m) {
  m.Handle<&TBasePanel::GMFocusChanged>(GM_FOCUSCHANGED);
  m.Handle<&TBasePanel::GMShowChanged>(GM_SHOWCHANGED);
  m.Handle<&TBasePanel::GMTradeObject>(GM_TRADEOBJECT);
  m.Handle<&TBasePanel::GMOperation>(GM_OPERATION);
  m.Handle<&TBasePanel::CNKeyDown>(ui::CN_KEYDOWN);
}

// --- Properties ---

void TBasePanel::SetColor(TColor color) {
  TVisualComponent::SetColor(color);
  // Equal colours make the ps3dGrad face derive its top from Color; a separate gradient colour
  // must therefore be set after Color.
  gradColor_ = color;
}

void TBasePanel::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  if (borderWidth_ <= 0) return;
  if (TBasePanel* holder = HoldingPanel()) {
    holder->dirty_ = true;
  } else {
    DrawFrame(0, 0, Width(), Height(), borderWidth_, borderColor_);
  }
}

void TBasePanel::SetGradColor(TColor color) {
  if (color == gradColor_) return;
  gradColor_ = color;
  Repaint();
}

void TBasePanel::SetBorderWidth(int32_t width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  FrameChanged();
}

void TBasePanel::SetShadowWidth(int32_t width) {
  if (width == shadowWidth_) return;
  shadowWidth_ = width;
  FrameChanged();
}

void TBasePanel::SetPanelStyle(TPanelStyle style) {
  // Flattening comes first, so under FlatPanels no gradient style is left for the substitution
  // below.
  if (FlatPanels && style != psNormal && style != psButtonPressed) style = psNormal;
  if (GradStyleOverride) {
    if (style == ps3dGrad) {
      style = GradStyleSubstitute;
    } else if (style == ps3dGradPressed) {
      // A pressed gradient needs the pressed look of the substitute: with ps3d it becomes
      // ps3dPressed, while a substitute such as psNormal has no pressed form and is taken as it
      // is.
      style = GradStyleSubstitute == ps3d       ? ps3dPressed
              : GradStyleSubstitute == ps3dGrad ? ps3dGradPressed
                                                : GradStyleSubstitute;
    }
  }
  if (style == panelStyle_) return;
  panelStyle_ = style;
  FrameChanged();
}

void TBasePanel::FrameChanged() {
  Realign();
  Repaint();
}

// --- Frame ---

namespace {
// Border and shadow widths as the frame draws them: rings wider than any panel draw nothing more, so widths read
// from a stream are held to a range in which neither the arithmetic nor the ring loops can run away.
constexpr int32_t kWidestFrame = 1 << 16;
int32_t FrameWidth(int32_t width) { return Clamp(width, 0, kWidestFrame); }
}  // namespace

int32_t TBasePanel::FrameInset() const {
  const int32_t b = FrameWidth(borderWidth_);
  switch (panelStyle_) {
    case ps3d:
    case ps3dPressed:
    case psButtonPressed: return b + FrameWidth(shadowWidth_);
    case ps3dGrad:
    case ps3dGradPressed: return b + 1;
    default: return b;
  }
}

TRect TBasePanel::GetClientRect() const {
  const int32_t m = FrameInset();
  // The far edges are held at the inset: a width of 10 with an inset of 8 gives left 8 and right
  // 8, an empty rectangle and not one of negative width.
  return gfx::Rect(m, m, MaxOf(m, Width() - m), MaxOf(m, Height() - m));
}

void TBasePanel::PaintFrame() {
  const int32_t w = Width(), h = Height(), b = FrameWidth(borderWidth_), s = FrameWidth(shadowWidth_);
  // Rings from the middle on, in both directions, draw nothing.
  const int32_t rings = MinOf(b + s, MaxOf(w, h) / 2 + 1);
  if (b > 0) DrawFrame(0, 0, w, h, b, ResolveColor(borderColor_, clFallbackBorder));
  const TColor face = ResolveColor(Color(), clFallbackFace);
  switch (panelStyle_) {
    case ps3d:
    case ps3dPressed: {
      const TColor light = Lighten(face, 220);
      const bool raised = panelStyle_ == ps3d;
      // With b 1 and s 2 on a 100 by 30 panel, the rings start at 1 and 2, the second 96 by 26;
      // the face is then filled from 3, the value FrameInset gives.
      for (int32_t i = b; i < rings; ++i)
        DrawBevel(i, i, w - 2 * i, h - 2 * i, raised ? light : gfx::clBlack, raised ? gfx::clBlack : light);
      break;
    }
    case psButtonPressed:
      for (int32_t i = b; i < rings; ++i) DrawBevel(i, i, w - 2 * i, h - 2 * i, gfx::clBlack, Color());
      break;
    case ps3dGrad: {
      // A gradient colour of its own becomes the top as it is; one equal to Color yields a
      // lightened face instead, since a gradient between equal colours would show nothing.
      const TColor top = Color() == gradColor_ ? Lighten(face, 240) : ResolveColor(gradColor_, clFallbackGradient);
      FillGradient(b + 1, b, w - 2 * b - 2, h - 2 * b, top, face, gkVertical);
      // The two outer columns are solid. With w 100 and b 2 they lie at x 2 and 97, and the
      // gradient covers 3 to 96 between them.
      FillArea(b, b, 1, h - 2 * b, top);
      FillArea(w - b - 1, b, 1, h - 2 * b, Color());
      return;
    }
    case ps3dGradPressed: {
      const TColor bottom = Lighten(ResolveColor(gradColor_, clFallbackGradient), 100);
      FillGradient(b + 1, b, w - 2 * b - 2, h - 2 * b, Color(), bottom, gkVertical);
      FillArea(b, b, 1, h - 2 * b, Color());
      FillArea(w - b - 1, b, 1, h - 2 * b, bottom);
      return;
    }
    default: break;
  }
  const int32_t m = FrameInset();
  FillArea(m, m, w - 2 * m, h - 2 * m, face);
}

// --- Repaints ---

TBasePanel* TBasePanel::HoldingPanel() {
  // The walk goes from this panel outwards and the nearest lock wins. It ends at the first parent
  // that is not a TBasePanel, so a lock beyond such a control holds nothing here.
  for (ui::TControl* c = this; c; c = c->Parent()) {
    auto* panel = classes::As<TBasePanel>(c);
    if (!panel) break;
    if (panel->updateLock_ > 0) return panel;
  }
  return nullptr;
}

void TBasePanel::Repaint() {
  if (TBasePanel* holder = HoldingPanel()) {
    holder->dirty_ = true;
    return;
  }
  TVisualComponent::Repaint();
  dirty_ = false;
}

void TBasePanel::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the lock does not go below 0.
  if (updateLock_ <= 0) return;
  // Repaint looks for a holder again: with a parent still locked, the mark passes on to the
  // parent.
  if (--updateLock_ == 0 && dirty_) Repaint();
}

// --- Input and messages ---

bool TBasePanel::HandleKey(int32_t&, bool) { return false; }

void TBasePanel::MousePressed(int32_t x, int32_t y) {
  MarkActivity();
  OnClick(this, x, y);
}

void TBasePanel::GMFocusChanged(TMessage& m) {
  ClearAltDigits();
  ui::InheritedMessage<TBasePanel>(this, m);
  if (m.WParam == 1) {
    OnFocus(this);
  } else {
    OnLostFocus(this);
  }
}

void TBasePanel::GMShowChanged(TMessage& m) {
  if (m.WParam == 1) {
    DoShow();
  } else {
    DoHide();
  }
}

void TBasePanel::GMTradeObject(TMessage& m) {
  // Without a handler this starts false and the object takes the inherited path; with one, a
  // handler that leaves it alone accepts the object.
  bool processed = OnTradeObject.Assigned();
  OnTradeObject(this, reinterpret_cast<rtl::ShortString*>(m.WParam), reinterpret_cast<classes::TObject*>(m.LParam),
                processed);
  if (processed) {
    m.Result = 1;
    return;
  }
  ui::InheritedMessage<TBasePanel>(this, m);
}

void TBasePanel::GMOperation(TMessage& m) {
  if (OnOperation.Assigned()) {
    // An answer ends the message when it turns 0 into something else. A result already nonzero on
    // arrival goes on to the inherited path, whatever the handler makes of it.
    const LRESULT before = m.Result;
    int32_t res = static_cast<int32_t>(m.Result);
    OnOperation(static_cast<int32_t>(m.WParam), static_cast<int32_t>(m.LParam), res);
    m.Result = res;
    if (before == 0 && m.Result != 0) return;
  }
  ui::InheritedMessage<TBasePanel>(this, m);
}

void TBasePanel::CNKeyDown(TMessage& m) {
  MarkActivity();
  const bool alt = ui::KeyAltDown(m.LParam);
  int32_t key = static_cast<int32_t>(m.WParam);
  // The key is carried from one repeat to the next, so a change by HandleKey or the handler holds
  // for the rest; a key set to 0 ends the loop.
  for (int n = ui::KeyRepeatCount(m.LParam); n > 0 && key != 0; --n) {
    bool handled = HandleKey(key, alt);
    OnCNKeyDown(this, key, alt, handled);
    m.WParam = static_cast<WPARAM>(static_cast<uint32_t>(key));
    if (!handled) {
      const bool dialogKey = key == ui::VK_RETURN || key == ui::VK_ESCAPE || (key >= ui::VK_LEFT && key <= ui::VK_DOWN);
      if (m.Result == 0 && !dialogKey) {
        // The platform's key handling (Tab moves the focus), without its fall into the default path: that comes
        // next, once.
        TRoutingHold hold(*this);
        ui::InheritedMessage<TBasePanel>(this, m);
      }
      if (m.Result == 0) DefaultHandler(m);
      return;
    }
    // A key held down is processed once per repeat.
    m.Result = 1;
  }
}

}  // namespace components
