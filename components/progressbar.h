// TGProgressBar: a flat bar filled from the left in SelColor, as far as Position (or Min, when larger) is of the
// limit: Max, or the control's width when Max is 0.
#pragma once

#include "components/basepanel.h"

namespace components {

class TGProgressBar : public TBasePanel {
  ORB_CLASS(TGProgressBar, TBasePanel)

 public:
  explicit TGProgressBar(classes::TComponent* owner = nullptr) : TBasePanel(owner) {}
  static void Publish(classes::Publisher<TGProgressBar>& p);

  int32_t Position() const { return position_; }
  // A changed value is stored capped at the limit and repainted. While the bar is being loaded from a stream the
  // value is kept as read (Min and Max, which come after it, leave it alone then) and Loaded caps it.
  void SetPosition(int32_t position);
  int32_t Min() const { return min_; }
  // A changed value is stored, Max raised to at least it, Position set to 0, and the bar repainted.
  void SetMin(int32_t min);
  int32_t Max() const { return max_; }
  // A changed value is stored, Min lowered to at most it, Position set to 0, and the bar repainted.
  void SetMax(int32_t max);
  TColor SelColor() const { return selColor_; }
  // Stored without a repaint.
  void SetSelColor(TColor color) { selColor_ = color; }

  // Caps Position at the limit once every property is read.
  void Loaded() override;

  int32_t Limit() const { return max_ != 0 ? max_ : Width(); }
  // The width of the filled part: the larger of Min and Position, times the width, divided by the limit (0 when
  // the limit is 0).
  int32_t FilledWidth() const;

 protected:
  void PaintContent() override;

 private:
  int32_t position_ = 0;
  int32_t min_ = 0;
  int32_t max_ = 0;
  TColor selColor_ = 0;
};

}  // namespace components
