// TButtonLabel: the numbered strip across the top of a button. Every change (of its own values or of its font)
// refreshes Height, the strip's height, and tells the button through OnChange.
#pragma once

#include <memory>

#include "components/gfont.h"
#include "platform/classes/persistent.h"

namespace components {

class TButtonLabel : public classes::TPersistent, public TFontOwner {
  ORB_CLASS(TButtonLabel, classes::TPersistent)

 public:
  TButtonLabel();
  static void Publish(classes::Publisher<TButtonLabel>& p);
  // A TButtonLabel: every published value (one change notice each). Other sources: EConvertError.
  void Assign(const classes::TPersistent* source) override;

  int32_t Number() const { return number_; }
  void SetNumber(int32_t number);
  // Owned; the label is told of its changes.
  TGFont* Font() const { return font_.get(); }
  // Copies the kind, bold, character set and colour of the given font.
  void SetFont(TGFont* font);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool LabelVisible() const { return labelVisible_; }
  void SetLabelVisible(bool visible);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // 0: as wide as the button's client rectangle.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t width);
  // The absolute nominal line height of the font, kept current.
  int32_t Height() const { return height_; }

  // The owning button's repaint.
  classes::TNotifyEvent OnChange;

  void FontChanged() override { Changed(); }

 private:
  void Changed();

  int32_t number_ = 0;
  std::unique_ptr<TGFont> font_;
  bool visible_ = false;
  bool labelVisible_ = true;
  TColor color_ = gfx::clNone;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace components
