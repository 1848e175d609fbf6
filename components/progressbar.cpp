#include "components/progressbar.h"

#include <algorithm>

namespace components {

void TGProgressBar::Publish(classes::Publisher<TGProgressBar>& p) {
  p.Property("Position", &TGProgressBar::Position, &TGProgressBar::SetPosition);
  p.Property("Min", &TGProgressBar::Min, &TGProgressBar::SetMin);
  p.Property("Max", &TGProgressBar::Max, &TGProgressBar::SetMax);
  p.Property("SelColor", &TGProgressBar::SelColor, &TGProgressBar::SetSelColor).Type(classes::ColorTypeInfo());
}

void TGProgressBar::SetPosition(int32_t position) {
  if (position == position_) return;
  position_ = HasState(classes::csLoading) ? position : std::min(position, Limit());
  Repaint();
}

// A stream holds Position before Min and Max: resetting it then would lose every stored position.
void TGProgressBar::SetMin(int32_t min) {
  if (min == min_) return;
  min_ = min;
  max_ = std::max(max_, min_);
  if (!HasState(classes::csLoading)) position_ = 0;
  Repaint();
}

void TGProgressBar::SetMax(int32_t max) {
  if (max == max_) return;
  max_ = max;
  min_ = std::min(min_, max_);
  if (!HasState(classes::csLoading)) position_ = 0;
  Repaint();
}

void TGProgressBar::Loaded() {
  TBasePanel::Loaded();
  position_ = std::min(position_, Limit());
}

int32_t TGProgressBar::FilledWidth() const {
  // A limit of 0 (no Max and no width) would divide by zero: nothing is filled then.
  const int64_t limit = Limit();
  if (limit == 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{std::max(min_, position_)} * Width() / limit, INT32_MIN, INT32_MAX));
}

void TGProgressBar::PaintContent() {
  const int32_t filled = FilledWidth();
  FillArea(0, 0, filled, Height(), selColor_);
  FillArea(filled, 0, Width() - filled, Height(), Color());
}

}  // namespace components
