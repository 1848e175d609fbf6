/*
 * Keeps a component's font choice and mirrors it into the platform font that draws the text. Each
 * setter normalises its value, returns early if nothing changes, and otherwise stores it and tells
 * the owner through Changed. The character set is the exception: SetCharSet only stores it, and
 * ApplyCharset later resolves the substitutes. The height tables and ScaleFontType use the kind's
 * number as an index, as the font table does.
 */
#include "components/gfont.h"

namespace components {

uint8_t DefaultCharsetSubst = 204;
uint8_t Charset254Subst = 1;
TFontType LastPropFontType = ftProp37;
TFontType LastFixedFontType = ftFixed20;

namespace {
constexpr int32_t kLineHeights[kFontTypeCount] = {8, 10, 11, 13, 16, 20, 24, 29, 37, 0, 13, 16, 20, 0};
constexpr int32_t kScalingHeights[kFontTypeCount] = {8, 10, 11, 13, 16, 20, 24, 29, 37, 16, 16, 18, 22, 16};
}  // namespace

int32_t FontLineHeight(uint8_t fontType) { return fontType < kFontTypeCount ? kLineHeights[fontType] : 0; }

int32_t FontScalingHeight(uint8_t fontType) { return fontType < kFontTypeCount ? kScalingHeights[fontType] : 0; }

bool IsAutoFontType(uint8_t fontType) { return fontType == ftPropAuto || fontType == ftFixedAuto; }

// Kind ftProp13 with mul 2 and div 1 gives a target of 26: the loop passes 16, 20 and 24 and stops
// before 29, at ftProp24.
TFontType ScaleFontType(TFontType fontType, int32_t div, int32_t mul) {
  if (fontType >= kFontTypeCount || IsAutoFontType(fontType)) return fontType;
  const int last = fontType < ftPropAuto ? LastPropFontType : LastFixedFontType;
  const int32_t target = gfx::MulDiv(FontScalingHeight(fontType), mul, div);
  int k = fontType;
  // The family's last kind can be reassigned, so the walk also stops at the table's end and before
  // an automatic kind.
  while (k < last && k + 1 < kFontTypeCount && !IsAutoFontType(static_cast<uint8_t>(k + 1)) &&
         target >= kScalingHeights[k + 1])
    ++k;
  return static_cast<TFontType>(k);
}

TGFont::TGFont(TFontOwner* owner) {
  SetCharSet(1);
  SetFontType(ftProp8);
  SetBold(false);
  SetColor(gfx::clBlack);
  owner_ = owner;
}

void TGFont::Publish(classes::Publisher<TGFont>& p) {
  p.Property("FontType", &TGFont::FontType, &TGFont::SetFontType).Default(ftProp8);
  p.Property("Bold", &TGFont::Bold, &TGFont::SetBold).Default(false);
  p.Property("CharSet", &TGFont::CharSet, &TGFont::SetCharSet).Default(uint8_t{1});
  p.Property("Color", &TGFont::Color, &TGFont::SetColor).Type(classes::ColorTypeInfo());
}

// The kind goes before bold, because SetBold checks the current kind: bold would be refused while
// a ftProp8 font is still becoming ftProp20.
void TGFont::CopyFrom(const TGFont& other) {
  TFontOwner* owner = owner_;
  owner_ = nullptr;
  SetFontType(other.fontType_);
  SetBold(other.bold_);
  SetCharSet(other.charSet_);
  SetColor(other.color_);
  owner_ = owner;
}

void TGFont::Assign(const classes::TPersistent* source) {
  if (auto* other = classes::As<TGFont>(source)) {
    CopyFrom(*other);
    // CopyFrom silenced the setters, so this is the single notice, sent even if the two fonts were
    // equal.
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TGFont::SetFontType(TFontType fontType) {
  if (fontType == fontType_ || fontType >= kFontTypeCount) return;
  fontType_ = fontType;
  const TFontType row = fontType == ftPropAuto ? ftProp16 : fontType == ftFixedAuto ? ftFixed16 : fontType;
  const TFontTableEntry* entry = FontTableEntry(row);
  font_.SetName(rtl::AnsiString(entry->face));
  font_.SetSize(entry->size);
  if (bold_ && !CanBeBold(fontType)) bold_ = false;
  font_.SetBold(bold_);
  // This puts the unsubstituted set back, 1 for instance, so ApplyCharset has to run again after a
  // change of kind.
  font_.SetCharset(charSet_);
  Changed();
}

void TGFont::SetBold(bool bold) {
  if (!CanBeBold(fontType_)) bold = false;
  if (bold == bold_) return;
  bold_ = bold;
  font_.SetBold(bold);
  Changed();
}

void TGFont::SetCharSet(uint8_t charSet) {
  if (charSet == 0) charSet = 1;
  if (charSet == charSet_) return;
  charSet_ = charSet;
  Changed();
}

void TGFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  font_.SetColor(color);
  Changed();
}

// Tells nobody: components call it just before drawing, where a change notice could ask for yet
// another repaint.
void TGFont::ApplyCharset() {
  font_.SetCharset(charSet_ == 1 ? DefaultCharsetSubst : charSet_ == 254 ? Charset254Subst : charSet_);
}

void TGFont::Changed() {
  if (owner_) owner_->FontChanged();
}

}  // namespace components
