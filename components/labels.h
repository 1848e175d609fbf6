// The one-line labels: TGCustomLabel draws a caption, or its grey hint while it has nothing better to show;
// TGLabel publishes it. A press on a label can hand the focus to an associated control.
#pragma once

#include "components/panels.h"

namespace components {

class TGCustomLabel : public TGFontPanel {
  ORB_CLASS(TGCustomLabel, TGFontPanel)
  ORB_MESSAGES(TGCustomLabel)

 public:
  explicit TGCustomLabel(classes::TComponent* owner = nullptr);

  TColor HintColor() const { return hintColor_; }
  // Stores the colour; outside a stream read, the hint then stops following DefHintColor.
  void SetHintColor(TColor color);
  bool HintShown() const { return hintShown_; }
  // A changed value is stored and repainted.
  void SetHintShown(bool shown);
  bool UseGlobalHintColor() const { return useGlobalHintColor_; }
  void SetUseGlobalHintColor(bool use) { useGlobalHintColor_ = use; }

  // The control a press on the label focuses; not owned (the label hears of its destruction). Null: none.
  ui::TWinControl* AssociatedControl() const { return associatedControl_; }
  void SetAssociatedControl(ui::TWinControl* control);

  // The label's own text (not the platform control's caption).
  const rtl::AnsiString& Caption() const { return caption_; }

  // Stores the caption; the hint shows afterwards only when a stream read stores an empty caption.
  virtual void SetCaptionText(const rtl::AnsiString& text);
  // The hint while it is shown and not empty, else the caption.
  virtual void GetDisplayText(rtl::AnsiString& text) const;
  rtl::AnsiString DisplayText() const {
    rtl::AnsiString text;
    GetDisplayText(text);
    return text;
  }

 protected:
  void PaintContent() override;
  // How far the text is scrolled to the left, in pixels (the text editor keeps its caret in view); 0 here.
  virtual int32_t TextShift() { return 0; }
  void MousePressed(int32_t x, int32_t y) override;
  void Notification(classes::TComponent* component, classes::TOperation operation) override;
  void GMFocusChanged(ui::TMessage& m);

 private:
  TColor hintColor_;
  bool hintShown_ = true;
  bool useGlobalHintColor_ = true;
  ui::TWinControl* associatedControl_ = nullptr;
  rtl::AnsiString caption_;
};

class TGLabel : public TGCustomLabel {
  ORB_CLASS(TGLabel, TGCustomLabel)

 public:
  explicit TGLabel(classes::TComponent* owner = nullptr) : TGCustomLabel(owner) {}
  static void Publish(classes::Publisher<TGLabel>& p);

  // A different text is stored (SetCaptionText) and repainted.
  void SetCaption(const rtl::AnsiString& text);
};

}  // namespace components
