// The components' font: TGFont wraps the platform font around a font kind (fonttype.h), a bold flag, a character set
// and a colour, and tells its owner of every change. Components never take a free face or size; the kind decides
// both, and each kind has a nominal line height (what a caption line takes) and a scaling height (what the font
// scaling compares against).
//
// Everything here runs on the thread that owns the windows.
#pragma once

#include <cstdint>

#include "components/fonttype.h"
#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"
#include "platform/gfx/font.h"

namespace components {

using gfx::TColor;

// The character set a font of `CharSet` 1 is drawn with (Cyrillic), and the one for `CharSet` 254.
extern uint8_t DefaultCharsetSubst;
extern uint8_t Charset254Subst;
// The last (largest) kind of each family; the first kinds are ftProp8 and ftFixed13.
extern TFontType LastPropFontType;
extern TFontType LastFixedFontType;

// The nominal line height of a kind in pixels (0 for the automatic kinds and for a value beyond the table).
int32_t FontLineHeight(uint8_t fontType);
// The height the font scaling compares against (the automatic kinds count as 16).
int32_t FontScalingHeight(uint8_t fontType);
bool IsAutoFontType(uint8_t fontType);
// The kind whose scaling height the scaled one reaches: the target is the kind's scaling height times mul / div,
// rounded, and the kind moves up its family while the next kind's scaling height is at most the target. Fonts only
// grow this way (a factor below 1 keeps the kind); automatic kinds, and values beyond the table, stay as they are.
TFontType ScaleFontType(TFontType fontType, int32_t div, int32_t mul);

// What a font tells of its changes (a component repaints, a button label refreshes its height).
class TFontOwner {
 public:
  virtual void FontChanged() = 0;

 protected:
  ~TFontOwner() = default;
};

class TGFont : public classes::TPersistent {
  ORB_CLASS(TGFont, classes::TPersistent)

 public:
  // Sets the defaults (kind ftProp8, plain, character set 1, black) before it takes the owner, so that creation
  // tells nobody.
  explicit TGFont(TFontOwner* owner = nullptr);
  static void Publish(classes::Publisher<TGFont>& p);

  // Copies kind, bold, character set and colour with the owner link suspended: the owner is not told.
  void CopyFrom(const TGFont& other);
  // A TGFont: CopyFrom, then the owner is told once. Other sources: EConvertError.
  void Assign(const classes::TPersistent* source) override;

  // The platform font that text is measured and drawn with; call ApplyCharset first.
  const gfx::TFont& Font() const { return font_; }

  TFontType FontType() const { return fontType_; }
  // A changed kind takes its face and size from the font table (the automatic kinds those of ftProp16 and
  // ftFixed16), keeps bold where the kind allows it and drops it elsewhere. A value beyond the table is ignored.
  void SetFontType(TFontType fontType);
  bool Bold() const { return bold_; }
  // Only ftProp13, ftProp16 and ftProp20 can be bold; elsewhere the value becomes false.
  void SetBold(bool bold);
  uint8_t CharSet() const { return charSet_; }
  // 0 is stored as 1. The platform font takes the set only through ApplyCharset.
  void SetCharSet(uint8_t charSet);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  TFontOwner* Owner() const { return owner_; }
  void SetOwner(TFontOwner* owner) { owner_ = owner; }

  // The nominal line height of the kind.
  int32_t LineHeight() const { return FontLineHeight(fontType_); }
  // Gives the platform font the character set to draw with: DefaultCharsetSubst for 1, Charset254Subst for 254,
  // the set itself otherwise. Every component calls it right before it measures or draws text.
  void ApplyCharset();

 private:
  static bool CanBeBold(TFontType fontType) { return fontType >= ftProp13 && fontType <= ftProp20; }
  void Changed();

  gfx::TFont font_;
  // Start values differ from the defaults, so that the constructor's setters each take effect.
  TFontType fontType_ = ftProp10;
  bool bold_ = true;
  uint8_t charSet_ = 2;
  TColor color_ = 1;
  TFontOwner* owner_ = nullptr;
};

}  // namespace components
