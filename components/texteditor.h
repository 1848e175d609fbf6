// TGEditor: the text editor. Letters come from the library's keyboard layouts (keyboardlayout.h) by virtual key,
// whatever layout the system has active; a caret two pixels high, as wide as the character it stands before, marks
// where the next character goes. A text wider than the editor scrolls: the caret and the character it stands before
// stay inside the client rectangle (the text moves left as it grows past the right edge, back as it shrinks, and
// with the caret's moves), and while the text fits it is not scrolled at all.
#pragma once

#include "components/numeditor.h"

namespace components {

class TGEditor : public TCustomNumEditor {
  ORB_CLASS(TGEditor, TCustomNumEditor)
  ORB_MESSAGES(TGEditor)

 public:
  static constexpr int32_t kCaretHeight = 2;

  explicit TGEditor(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGEditor>& p);

  // The 1-based position before which the next character goes; brought into range when the caret is redrawn.
  int32_t CaretPos() const { return caretPos_; }
  void SetCaretPos(int32_t pos) { caretPos_ = pos; }

  // Also puts the caret at the start (and redraws it when focused).
  void SetText(const rtl::AnsiString& text) override;
  // Inserts the character at the caret; always taken.
  bool InputChar(char c) override;
  // The editing keys and the layout's characters; Alt: nothing.
  virtual bool EditKey(int32_t& key, bool alt);

  // Keeps CaretPos within the text and the caret in view (repainting when the text scrolls), then, when the editor
  // and its ancestors are visible, makes, places and shows the platform caret.
  void UpdateCaret();
  // Where the caret goes now (client coordinates, the scroll taken off) and its width.
  TRect CaretRect();
  // How far the text is scrolled to the left, in pixels.
  int32_t ScrollX() const { return scrollX_; }

 protected:
  void GMFocusChanged(ui::TMessage& m);
  void CNKeyDown(ui::TMessage& m);
  // The scroll, brought up to date first (a text set by code or a new size changes what keeps the caret in view).
  int32_t TextShift() override;

 private:
  int32_t TextWidth(std::string_view text);
  // The scroll that keeps the caret and its character inside the client rectangle, as little as that takes from
  // the scroll in force, and no more than the text (with room for the caret after it) needs.
  int32_t ScrollForCaret();
  int32_t caretPos_ = 1;
  int32_t scrollX_ = 0;
};

}  // namespace components
