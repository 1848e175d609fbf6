// The numeric editor: a label that takes digits, a decimal separator and optionally cents from the keyboard (by
// virtual key), from on-screen keypads (GM_INPUTCHAR, one character at a time) and from code. TCustomNumEditor is
// the editor, TNumEditor publishes it; the text editor (texteditor.h) builds on it.
//
// Typing and Modified are cleared whenever code sets the text and raised by the user's input; SavedBorderWidth is
// -1 exactly while the editor is not focused (focus widens the border by 2).
#pragma once

#include "components/labels.h"

namespace components {

class TCustomNumEditor;
// Asked before a new text is taken; may change it, or refuse it by answering false.
using TOnChangeText = classes::TEvent<bool(rtl::AnsiString& NewText)>;
// Enter was pressed; clearing GoNextField keeps the focus.
using TOnEnterKey = classes::TEvent<void(TCustomNumEditor* Sender, bool& GoNextField)>;

class TCustomNumEditor : public TGCustomLabel {
  ORB_CLASS(TCustomNumEditor, TGCustomLabel)
  ORB_MESSAGES(TCustomNumEditor)

 public:
  explicit TCustomNumEditor(classes::TComponent* owner = nullptr);

  // The editor's text (the label's caption).
  const rtl::AnsiString& Text() const { return Caption(); }
  // The text set by code: Typing ends when it differs, then SetTextNotify, then Modified is cleared.
  virtual void SetText(const rtl::AnsiString& text);
  // OnChange (not nested), cents form, MaxLength, then the caption and OnChanged.
  virtual void ApplyText(const rtl::AnsiString& text);
  // F11 (OnShowList) or Alt+F11 (OnShowList2): `shown` tells whether an event ran.
  virtual void ShowList(bool alt, bool& shown);
  // One typed character; answers whether it was taken.
  virtual bool InputChar(char c);
  // The text is empty after trimming spaces.
  virtual bool IsBlank() const;
  // A different text is applied and its area repainted; the same text only switches a shown hint off.
  void SetTextNotify(const rtl::AnsiString& text);

  int32_t MaxLength() const { return maxLength_; }
  // Stores the limit; a text longer than a positive limit is cut to it.
  void SetMaxLength(int32_t maxLength);
  bool EditFloat() const { return editFloat_; }
  // Switching decimals off rounds a text holding the decimal separator to the nearest integer (ties to even); a
  // text that is not a number becomes empty.
  void SetEditFloat(bool editFloat);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  // A password editor's text is a secret: it does not go into streams (the Text property is not stored then).
  bool IsTextStored() const { return static_cast<unsigned char>(passwordChar_) <= ' '; }
  bool ClearOnFirstChar() const { return clearOnFirstChar_; }
  void SetClearOnFirstChar(bool clear) { clearOnFirstChar_ = clear; }
  bool CentsEntry() const { return centsEntry_; }
  void SetCentsEntry(bool cents) { centsEntry_ = cents; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Typing() const { return typing_; }
  bool Modified() const { return modified_; }
  int32_t SavedBorderWidth() const { return savedBorderWidth_; }

  TOnChangeText OnChange;
  TOnEnterKey OnEnterKey;
  classes::TNotifyEvent OnShowList;
  classes::TNotifyEvent OnShowList2;
  classes::TNotifyEvent OnChanged;

  bool IsEmpty() const override { return IsBlank(); }
  // The label's text, every character shown as PasswordChar when that is above a space.
  void GetDisplayText(rtl::AnsiString& text) const override;
  // The panel's client rectangle with the border width from before the focus, 5 pixels narrower on each side.
  TRect GetClientRect() const override;

 protected:
  bool HandleKey(int32_t& key, bool alt) override;
  // The border drawn at once in BorderColor (or the holding panel marked for a repaint).
  void RedrawBorder();
  void MousePressed(int32_t x, int32_t y) override;
  void GMFocusChanged(ui::TMessage& m);
  void GMInputChar(ui::TMessage& m);

  bool typing_ = false;
  bool modified_ = false;
  // The text editor keeps Typing when it gains the focus.
  bool typingSurvivesFocus_ = false;

 private:
  int32_t savedBorderWidth_ = -1;
  int32_t maxLength_ = 0;
  bool editFloat_ = false;
  char passwordChar_ = 0;
  bool clearOnFirstChar_ = false;
  bool centsEntry_ = false;
  bool readOnly_ = false;
  bool inChange_ = false;
};

class TNumEditor : public TCustomNumEditor {
  ORB_CLASS(TNumEditor, TCustomNumEditor)

 public:
  explicit TNumEditor(classes::TComponent* owner = nullptr) : TCustomNumEditor(owner) {}
  static void Publish(classes::Publisher<TNumEditor>& p);
};

}  // namespace components
