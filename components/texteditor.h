// TGEditor: the text editor. Letters come from the library's keyboard layouts (keyboardlayout.h) by virtual key,
// whatever layout the system has active; a caret two pixels high, as wide as the character it stands before, marks
// where the next character goes.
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

  // Keeps CaretPos within the text, then, when the editor and its ancestors are visible, makes, places and shows
  // the platform caret.
  void UpdateCaret();
  // Where the caret goes now (client coordinates) and its width.
  TRect CaretRect();

 protected:
  void GMFocusChanged(ui::TMessage& m);
  void CNKeyDown(ui::TMessage& m);

 private:
  int32_t TextWidth(std::string_view text);
  int32_t caretPos_ = 1;
};

}  // namespace components
