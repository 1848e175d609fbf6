// The panels: TGPanel, the container panel that forms are built from, and TGFontPanel, a panel with a font and a
// text alignment for the text-bearing components, which draw their text in PaintContent.
#pragma once

#include "components/basepanel.h"

namespace components {

class TGPanel : public TBasePanel {
  ORB_CLASS(TGPanel, TBasePanel)
  ORB_MESSAGES(TGPanel)

 public:
  explicit TGPanel(classes::TComponent* owner = nullptr);
  // Calls OnDestroying before anything else.
  ~TGPanel() override;
  static void Publish(classes::Publisher<TGPanel>& p);

  // Told of the panel's destruction first; not published, set by the host's code.
  classes::TNotifyEvent OnDestroying;
  // The left button went down on the panel and has not been released or left it since.
  bool Pressed() const { return pressed_; }

 protected:
  void MousePressed(int32_t x, int32_t y) override;
  void MouseLeft(int32_t x, int32_t y) override;
  // A press released while the focus lies outside the panel gives it to the first control inside, in tab order,
  // that takes it (a tab stop that can be focused).
  void MouseReleased(bool inside) override;
  // The platform's release message (CM_RELEASE) frees the panel.
  void CMRelease(TMessage& m);

 private:
  bool pressed_ = false;
};

class TGFontPanel : public TBasePanel {
  ORB_CLASS(TGFontPanel, TBasePanel)

 public:
  explicit TGFontPanel(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGFontPanel>& p);

  // The panel's own font; every change of it repaints the panel.
  TGFont* Font() { return &font_; }
  // Copies kind, bold, character set and colour from the font (null: nothing), then repaints.
  void SetFont(TGFont* font);
  TextHorAlign HorAlign() const { return horAlign_; }
  // Store and repaint, changed or not.
  void SetHorAlign(TextHorAlign align);
  TextVerAlign VerAlign() const { return verAlign_; }
  void SetVerAlign(TextVerAlign align);

 private:
  TGFont font_{this};
  TextHorAlign horAlign_ = thLeft;
  TextVerAlign verAlign_ = tvTop;
};

}  // namespace components
