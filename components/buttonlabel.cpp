/*
 * Holds the values of the strip; the setters store theirs without comparing and end in Changed,
 * the one place where the listener is told.
 */
#include "components/buttonlabel.h"

#include <cstdlib>

namespace components {

TButtonLabel::TButtonLabel() : font_(std::make_unique<TGFont>(this)) {
  height_ = std::abs(font_->LineHeight());
}

void TButtonLabel::Publish(classes::Publisher<TButtonLabel>& p) {
  p.Property("Number", &TButtonLabel::Number, &TButtonLabel::SetNumber);
  p.Property("Font", &TButtonLabel::Font, &TButtonLabel::SetFont);
  p.Property("Visible", &TButtonLabel::Visible, &TButtonLabel::SetVisible);
  p.Property("LabelVisible", &TButtonLabel::LabelVisible, &TButtonLabel::SetLabelVisible);
  p.Property("Color", &TButtonLabel::Color, &TButtonLabel::SetColor).Type(classes::ColorTypeInfo());
  p.Property("Width", &TButtonLabel::Width, &TButtonLabel::SetWidth);
}

void TButtonLabel::Assign(const classes::TPersistent* source) {
  auto* other = classes::As<TButtonLabel>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // The setters keep height and listener up to date; OnChange itself is not copied, so the label
  // goes on notifying its own button.
  SetNumber(other->number_);
  SetFont(other->font_.get());
  SetVisible(other->visible_);
  SetLabelVisible(other->labelVisible_);
  SetColor(other->color_);
  SetWidth(other->width_);
}

void TButtonLabel::Changed() {
  // The listener may lay out by Height, so it must be current before the notice.
  height_ = std::abs(font_->LineHeight());
  OnChange(this);
}

void TButtonLabel::SetNumber(int32_t number) {
  number_ = number;
  Changed();
}

void TButtonLabel::SetFont(TGFont* font) {
  // A null font keeps the present one but still gives a change notice.
  if (font) font_->CopyFrom(*font);
  Changed();
}

void TButtonLabel::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TButtonLabel::SetLabelVisible(bool visible) {
  labelVisible_ = visible;
  Changed();
}

void TButtonLabel::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TButtonLabel::SetWidth(int32_t width) {
  width_ = width;
  Changed();
}

}  // namespace components
