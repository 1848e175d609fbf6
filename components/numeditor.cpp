/*
 * Turns key presses, input messages and assignments by the program into the text of a one-line
 * number field. Typed characters meet in InputChar and go on through SetText and SetTextNotify to
 * ApplyText, where the OnChange handler, the cents format and the length limit act before the
 * caption is stored; the erasing keys enter at SetTextNotify. typing_ helps decide what the next
 * character is appended to, and modified_ records an edit by the user. savedBorderWidth_ is -1
 * except while the focus has widened the border.
 */
#include "components/numeditor.h"

#include <algorithm>

#include "components/numentry.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/strutils.h"

namespace components {

TCustomNumEditor::TCustomNumEditor(classes::TComponent* owner) : TGCustomLabel(owner) {
  SetHorAlign(thRight);
  SetVerAlign(tvCenter);
  SetTabStop(true);
}

void TCustomNumEditor::DeclareMessages(ui::MessageDeclarer<TCustomNumEditor>& m) {
  m.Handle<&TCustomNumEditor::GMFocusChanged>(GM_FOCUSCHANGED);
  m.Handle<&TCustomNumEditor::GMInputChar>(GM_INPUTCHAR);
}

void TCustomNumEditor::SetTextNotify(const rtl::AnsiString& text) {
  if (text != Text()) {
    ApplyText(text);
    TRect r = ClientRect();
    // Invalidated even when OnChange has refused the text.
    InvalidateArea(r.left, r.top, r.Width(), r.Height());
  } else if (HintShown() && !HasState(classes::csReading)) {
    SetHintShown(false);
  }
}

void TCustomNumEditor::SetText(const rtl::AnsiString& text) {
  // A new text ends the current typing. InputChar comes through here too, so it sets modified_
  // again afterwards, and its callers set typing_.
  if (text != Text()) typing_ = false;
  SetTextNotify(text);
  modified_ = false;
}

void TCustomNumEditor::ApplyText(const rtl::AnsiString& text) {
  rtl::AnsiString s = text;
  if (OnChange && !inChange_) {
    // A text assigned inside the handler is applied without asking the handler again. If the
    // handler then accepts, the outer text is stored over it. The flag is also cleared on an
    // exception, or OnChange would not be asked again.
    inChange_ = true;
    bool accepted;
    try {
      accepted = OnChange(s);
    } catch (...) {
      inChange_ = false;
      throw;
    }
    inChange_ = false;
    if (!accepted) return;
  }
  if (centsEntry_ && !s.IsEmpty()) s = CentsText(s, rtl::DecimalSeparator());
  // The cut comes after the cents format, so the limit counts the formatted text; 0 or less means
  // no limit.
  if (maxLength_ > 0 && s.Length() > static_cast<size_t>(maxLength_)) s = rtl::AnsiString(s.View().substr(0, static_cast<size_t>(maxLength_)));
  SetCaptionText(s);
  OnChanged(this);
}

void TCustomNumEditor::ShowList(bool alt, bool& shown) {
  // HandleKey passes its own result as shown, so F11 without a handler counts as not handled.
  shown = false;
  const classes::TNotifyEvent& event = alt ? OnShowList2 : OnShowList;
  if (!event) return;
  event(this);
  shown = true;
}

bool TCustomNumEditor::InputChar(char c) {
  if (!Enabled()) return false;
  const char separator = rtl::DecimalSeparator();
  // Taken before SetText, which may clear typing_.
  const rtl::AnsiString base(TypingBase(Text(), typing_, clearOnFirstChar_));
  bool taken = false;
  if (c >= '0' && c <= '9') {
    SetText(base + std::string_view(&c, 1));
    taken = true;
  } else if (c == 'D') {
    // 'D' erases like Backspace, yet the method returns false for it; HandleKey sets the flags
    // itself.
    int32_t key = ui::VK_BACK;
    HandleKey(key, false);
  } else if (IsSeparatorInput(c, separator)) {
    if (MayAddSeparator(base, editFloat_, centsEntry_, separator)) {
      SetText(base + std::string_view(&separator, 1));
      // The zeros are added to the text that came out of ApplyText, not to base.
      if (centsEntry_) SetText(Text() + "00");
      taken = true;
    }
  }
  if (taken) modified_ = true;
  return taken;
}

bool TCustomNumEditor::IsBlank() const {
  for (char c : Text().View())
    if (c != ' ') return false;
  return true;
}

void TCustomNumEditor::SetMaxLength(int32_t maxLength) {
  maxLength_ = maxLength;
  if (maxLength > 0 && static_cast<size_t>(maxLength) < Text().Length())
    SetTextNotify(rtl::AnsiString(Text().View().substr(0, static_cast<size_t>(maxLength))));
}

void TCustomNumEditor::SetEditFloat(bool editFloat) {
  // The text is rounded while editFloat_ is still true, so an OnChange handler sees the old mode.
  if (editFloat_ && !editFloat && Text().View().find(rtl::DecimalSeparator()) != std::string_view::npos)
    SetTextNotify(RoundedIntegerText(Text()));
  editFloat_ = editFloat;
}

void TCustomNumEditor::SetPasswordChar(char c) {
  if (passwordChar_ == c) return;
  passwordChar_ = c;
  Repaint();
}

void TCustomNumEditor::GetDisplayText(rtl::AnsiString& text) const {
  TGCustomLabel::GetDisplayText(text);
  // One mask character per character: "1234" with '*' shows "****". A shown hint is masked as
  // well. The cast lets characters above 127 serve as masks.
  if (!text.IsEmpty() && static_cast<unsigned char>(passwordChar_) > ' ') text = rtl::AnsiString(text.Length(), passwordChar_);
}

TRect TCustomNumEditor::GetClientRect() const {
  TRect r = TGCustomLabel::GetClientRect();
  if (savedBorderWidth_ >= 0) {
    // The inset as it was before the focus widened the border.
    const int32_t m = FrameInset() - BorderWidth() + savedBorderWidth_;
    r = gfx::Rect(m, m, MaxOf(m, Width() - m), MaxOf(m, Height() - m));
  }
  r.left += 5;
  r.right -= 5;
  return r;
}

bool TCustomNumEditor::HandleKey(int32_t& key, bool alt) {
  bool handled = true;
  if (alt) {
    // With Alt, other keys leave at once, without reaching the base class or setting typing_.
    if (key != ui::VK_F11) return false;
    ShowList(true, handled);
  } else if (key == ui::VK_BACK) {
    if (!readOnly_) {
      // The test for an empty text keeps the unsigned length from wrapping below zero.
      SetTextNotify(rtl::AnsiString(Text().View().substr(0, Text().IsEmpty() ? 0 : Text().Length() - 1)));
      modified_ = true;
    }
  } else if (key == ui::VK_RETURN) {
    bool goNext = true;
    OnEnterKey(this, goNext);
    // Enter moves on by acting as a Tab press unless the handler clears goNext; zeroing key then
    // consumes it.
    if (goNext) Perform(ui::CN_KEYDOWN, ui::VK_TAB, ui::MakeKeyLParam(1, 0, 0));
    key = 0;
  } else if (key == ui::VK_INSERT || key == ui::VK_DELETE) {
    if (!readOnly_) {
      SetTextNotify(rtl::AnsiString());
      modified_ = true;
    }
  } else if (key >= '0' && key <= '9') {
    if (!readOnly_) InputChar(static_cast<char>(key));
  } else if (key >= ui::VK_NUMPAD0 && key <= ui::VK_NUMPAD9) {
    // The numeric-pad codes 96 to 105 less 48 are the characters '0' to '9'.
    if (!readOnly_) InputChar(static_cast<char>(key - 48));
  } else if (key == ui::VK_DECIMAL || key == ui::VK_OEM_COMMA || key == ui::VK_OEM_PERIOD) {
    // All three keys type the locale's separator, whichever of them was pressed.
    if (!readOnly_ && editFloat_) InputChar(rtl::DecimalSeparator());
  } else if (key == ui::VK_F11) {
    ShowList(false, handled);
  } else {
    handled = TGCustomLabel::HandleKey(key, alt);
  }
  // Set last, because SetText may have cleared it on the way.
  if (handled) typing_ = true;
  return handled;
}

void TCustomNumEditor::MousePressed(int32_t x, int32_t y) {
  if (!TabStop()) return;
  if (Focused()) {
    // A press on a field that already has the focus means going on with the present text.
    typing_ = true;
  } else if (CanFocus()) {
    SetFocus();
  }
  TGCustomLabel::MousePressed(x, y);
}

void TCustomNumEditor::GMFocusChanged(ui::TMessage& m) {
  if (m.WParam == 1) {
    // A repeated focus message must not widen the border twice or overwrite the saved width. A
    // border of 1 becomes 3, and GetClientRect uses the saved 1, so the text does not move.
    if (savedBorderWidth_ == -1) {
      if (!typingSurvivesFocus_) typing_ = false;
      savedBorderWidth_ = BorderWidth();
      SetBorderWidth(BorderWidth() + 2);
    }
  } else if (savedBorderWidth_ >= 0) {
    // The wider frame is erased in the face colour before the border narrows again.
    DrawFrame(0, 0, Width(), Height(), BorderWidth(), Color());
    SetBorderWidth(savedBorderWidth_);
    savedBorderWidth_ = -1;
  }
  ui::InheritedMessage<TCustomNumEditor>(this, m);
  RedrawBorder();
}

void TCustomNumEditor::RedrawBorder() {
  if (BorderWidth() <= 0) return;
  if (TBasePanel* holder = HoldingPanel()) {
    holder->Repaint();  // marks it Dirty
  } else {
    DrawFrame(0, 0, Width(), Height(), BorderWidth(), BorderColor());
  }
}

void TCustomNumEditor::GMInputChar(ui::TMessage& m) {
  if (InputChar(static_cast<char>(m.LParam & 0xFF))) {
    typing_ = true;
    modified_ = true;
  }
  // Set for a refused character too, so the sender cannot tell the two apart by it.
  m.Result = 1;
}

void TNumEditor::Publish(classes::Publisher<TNumEditor>& p) {
  p.Property("ReadOnly", &TNumEditor::ReadOnly, &TNumEditor::SetReadOnly);
  p.Property("MaxLength", &TNumEditor::MaxLength, &TNumEditor::SetMaxLength);
  p.Property("Text", &TNumEditor::Text, &TNumEditor::SetText).Stored(&TNumEditor::IsTextStored);
  p.Property("PanelStyle", &TNumEditor::PanelStyle, &TNumEditor::SetPanelStyle);
  p.Property("EditFloat", &TNumEditor::EditFloat, &TNumEditor::SetEditFloat);
  p.Property("OnChange", &TNumEditor::OnChange);
  p.Property("OnChanged", &TNumEditor::OnChanged);
  p.Property("OnShowList", &TNumEditor::OnShowList);
  p.Property("OnShowList2", &TNumEditor::OnShowList2);
  p.Property("OnEnterKey", &TNumEditor::OnEnterKey);
  p.Property("OnTradeObject", &TNumEditor::OnTradeObject);
  p.Property("PasswordChar", &TNumEditor::PasswordChar, &TNumEditor::SetPasswordChar);
  p.Property("ClearOnFirstChar", &TNumEditor::ClearOnFirstChar, &TNumEditor::SetClearOnFirstChar);
}

}  // namespace components
