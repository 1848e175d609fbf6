/*
 * Edits a text through a caret position and a horizontal scroll. A key message goes from CNKeyDown
 * to EditKey, which changes the text or moves the caret; UpdateCaret then clamps the position,
 * corrects the scroll and places the platform caret. Between these steps the position may lie
 * outside the text, so code that uses it limits it first. Edits work on Text, but measurements use
 * DisplayText, so the caret follows what is shown.
 */
#include "components/texteditor.h"

#include <algorithm>

#include "components/keyboardlayout.h"
#include "components/numentry.h"
#include "platform/gfx/textengine.h"
#include "platform/ui/caret.h"
#include "platform/ui/form.h"

namespace components {

TGEditor::TGEditor(classes::TComponent* owner) : TCustomNumEditor(owner) {
  SetHorAlign(thLeft);
  SetVerAlign(tvCenter);
  SetTabStop(true);
  typingSurvivesFocus_ = true;
}

void TGEditor::DeclareMessages(ui::MessageDeclarer<TGEditor>& m) {
  m.Handle<&TGEditor::GMFocusChanged>(GM_FOCUSCHANGED);
  m.Handle<&TGEditor::CNKeyDown>(ui::CN_KEYDOWN);
}

void TGEditor::Publish(classes::Publisher<TGEditor>& p) {
  p.Property("ReadOnly", &TGEditor::ReadOnly, &TGEditor::SetReadOnly);
  p.Property("MaxLength", &TGEditor::MaxLength, &TGEditor::SetMaxLength);
  p.Property("Text", &TGEditor::Text, &TGEditor::SetText).Stored(&TGEditor::IsTextStored);
  p.Property("PanelStyle", &TGEditor::PanelStyle, &TGEditor::SetPanelStyle);
  p.Property("OnChange", &TGEditor::OnChange);
  p.Property("OnChanged", &TGEditor::OnChanged);
  p.Property("OnShowList", &TGEditor::OnShowList);
  p.Property("OnShowList2", &TGEditor::OnShowList2);
  p.Property("OnEnterKey", &TGEditor::OnEnterKey);
  p.Property("OnTradeObject", &TGEditor::OnTradeObject);
  p.Property("PasswordChar", &TGEditor::PasswordChar, &TGEditor::SetPasswordChar);
  p.Property("Hint", &TGEditor::Hint, &TGEditor::SetHint);
  p.Property("HintColor", &TGEditor::HintColor, &TGEditor::SetHintColor).Type(classes::ColorTypeInfo());
  p.Property("UseGlobalHintColor", &TGEditor::UseGlobalHintColor, &TGEditor::SetUseGlobalHintColor);
  p.Property("ClearOnFirstChar", &TGEditor::ClearOnFirstChar, &TGEditor::SetClearOnFirstChar);
}

void TGEditor::SetText(const rtl::AnsiString& text) {
  TCustomNumEditor::SetText(text);
  caretPos_ = 1;
  if (Focused()) UpdateCaret();
}

bool TGEditor::InputChar(char c) {
  rtl::AnsiString base(TypingBase(Text(), typing_, ClearOnFirstChar()));
  // With "abc" as the base and the caret at 2, at is 1, so an x gives "axbc" and the caret ends at
  // 3.
  const size_t at = static_cast<size_t>(std::clamp<int32_t>(caretPos_, 1, static_cast<int32_t>(base.Length()) + 1)) - 1;
  std::string next(base.View());
  next.insert(at, 1, c);
  SetTextNotify(rtl::AnsiString(next));
  modified_ = true;
  // The caret moves past the character only when the text now is the one built here; another
  // result leaves it where the change put it.
  if (Text() == std::string_view(next)) caretPos_ = static_cast<int32_t>(at) + 2;
  UpdateCaret();
  return true;
}

bool TGEditor::EditKey(int32_t& key, bool alt) {
  if (alt) return false;
  const int32_t length = static_cast<int32_t>(Text().Length());
  bool handled = true;
  switch (key) {
    case ui::VK_BACK: {
      const int32_t at = std::min(caretPos_, length + 1);  // past the end counts as after the last character
      if (at > 1) {
        std::string next(Text().View());
        next.erase(static_cast<size_t>(at - 2), 1);
        SetTextNotify(rtl::AnsiString(next));
        // For "abc" with the caret at 3 the b goes and the caret becomes 2. The value of at was
        // read before the change, so it does not depend on what the change did to caretPos_.
        if (Text() == std::string_view(next)) caretPos_ = at - 1;
      }
      modified_ = true;
      break;
    }
    case ui::VK_END:
      caretPos_ = length + 1;
      break;
    case ui::VK_HOME:
      caretPos_ = 1;
      break;
    case ui::VK_LEFT:
      --caretPos_;
      break;
    case ui::VK_RIGHT:
      ++caretPos_;
      break;
    case ui::VK_DELETE:
      if (length > 0) {
        std::string next(Text().View());
        // A caret outside the text deletes the last character: with "abc" and the caret at 4, at
        // is 3 and the c goes.
        const int32_t at = caretPos_ >= 1 && caretPos_ <= length ? caretPos_ : length;
        next.erase(static_cast<size_t>(at - 1), 1);
        SetTextNotify(rtl::AnsiString(next));
      }
      modified_ = true;
      break;
    default: {
      const char c = VirtualKeyToChar(key);
      // The unsigned cast keeps characters from 0x80 up, negative where char is signed, from
      // counting as control codes. A read-only editor still reports the key as handled but inserts
      // nothing.
      handled = static_cast<unsigned char>(c) >= ' ';
      if (handled && !ReadOnly()) InputChar(c);
      break;
    }
  }
  // Set after InputChar, so TypingBase saw the state from before this key. Caret moves count too:
  // in an enabled editor the character typed after Home finds typing_ set.
  if (handled && Enabled()) typing_ = true;
  return handled;
}

int32_t TGEditor::TextWidth(std::string_view text) {
  Font()->ApplyCharset();
  return gfx::MeasureText(Font()->Font(), text).width;
}

TRect TGEditor::CaretRect() {
  const rtl::AnsiString shown = DisplayText();
  const size_t before = std::min(static_cast<size_t>(std::max(caretPos_, 1) - 1), shown.Length());
  const int32_t width =
      before < shown.Length() ? TextWidth(shown.View().substr(before, 1)) : TextWidth("1");
  const TRect client = ClientRect();
  const int32_t x = client.left + TextWidth(shown.View().substr(0, before)) - scrollX_;
  const int32_t y = client.bottom - 5;
  return {x, y, x + width, y + kCaretHeight};
}

int32_t TGEditor::ScrollForCaret() {
  const rtl::AnsiString shown = DisplayText();
  const size_t before = std::min(static_cast<size_t>(std::max(caretPos_, 1) - 1), shown.Length());
  const int32_t room = ClientRect().Width();
  const int32_t caretLeft = TextWidth(shown.View().substr(0, before));
  const int32_t caretWidth = before < shown.Length() ? TextWidth(shown.View().substr(before, 1)) : TextWidth("1");
  // With room 100, a text of 150 pixels, 8 for the "1" and the caret at the end, a scroll of 0
  // becomes 58; Home then brings it back to 0 through the left-edge limit. That limit comes after
  // the right-edge one, so it wins when a character is wider than the room.
  const int32_t whole = TextWidth(shown.View()) + TextWidth("1");
  int32_t scroll = std::min(scrollX_, std::max(0, whole - room));  // no empty room on the right
  scroll = std::max(scroll, caretLeft + caretWidth - room);         // the caret's right end shows
  scroll = std::min(scroll, caretLeft);                             // its left end too
  return std::max(scroll, 0);
}

int32_t TGEditor::TextShift() {
  caretPos_ = std::clamp<int32_t>(caretPos_, 1, static_cast<int32_t>(Text().Length()) + 1);
  scrollX_ = ScrollForCaret();
  return scrollX_;
}

void TGEditor::UpdateCaret() {
  caretPos_ = std::clamp<int32_t>(caretPos_, 1, static_cast<int32_t>(Text().Length()) + 1);
  if (const int32_t scroll = ScrollForCaret(); scroll != scrollX_) {
    // Stored before CaretRect runs below, which subtracts it. The whole client area is invalidated
    // because the shown text shifts as one.
    scrollX_ = scroll;
    const TRect client = ClientRect();
    InvalidateArea(client.left, client.top, client.Width(), client.Height());
  }
  if (!IsShowingChain() || !HandleAllocated()) return;
  const TRect r = CaretRect();
  // Made anew on each call because the width depends on the character at the caret.
  ui::CreateCaret(Handle(), r.Width(), r.Height());
  ui::SetCaretPos(r.left, r.top);
  ui::ShowCaret(Handle());
}

void TGEditor::GMFocusChanged(ui::TMessage& m) {
  if (m.WParam == 1) {
    ui::InheritedMessage<TGEditor>(this, m);
    caretPos_ = static_cast<int32_t>(Text().Length()) + 1;
    ui::TForm* form = ui::GetParentForm(this);
    if (form && form->ActiveControl() == this) UpdateCaret();
  } else {
    if (HandleAllocated()) ui::HideCaret(Handle());
    ui::InheritedMessage<TGEditor>(this, m);
  }
}

void TGEditor::CNKeyDown(ui::TMessage& m) {
  MarkActivity();
  const rtl::AnsiString before = Text();
  int32_t key = static_cast<int32_t>(m.WParam);
  const bool alt = ui::KeyAltDown(m.LParam);
  // An override of EditKey can set key to 0 through the reference to end the repeats. Three
  // repeats of Backspace on "abcd" with the caret at the end leave "a" when each change is
  // accepted.
  for (int n = ui::KeyRepeatCount(m.LParam); n > 0 && key != 0; --n) {
    if (!EditKey(key, alt)) {
      // Result is 1 once a repeat was handled, so the base is not given a key that has already
      // been used in part.
      if (m.Result == 0) {
        ui::InheritedMessage<TGEditor>(this, m);
        if (Text() != before) UpdateCaret();
      }
      return;
    }
    m.Result = 1;
  }
  UpdateCaret();
}

}  // namespace components
