// The persistent picture and font objects that components publish: TBitmap, a picture whose stream form is one
// declared binary property "Data" (a 32-bit little-endian byte count, then a 24-bit BMP file; count 0 for an empty
// picture), and TFont, a font description with its published properties. Both tell OnChange of every change.
//
// Declared properties reach the object stream through TPersistent::DeclareProperties(filer): the picture hands its
// "Data" to the filer's DeclareBinaryProperty, or to a declarer installed in its place (SetBinaryPropertyDeclarer).
#pragma once

#include <functional>
#include <string_view>

#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"
#include "platform/rtl/stream.h"

namespace ui {

using TStreamProc = std::function<void(rtl::TStream&)>;
// Takes one binary property: its name, how to read and write its bytes, and whether it has data worth writing.
using BinaryPropertyDeclarer = void (*)(classes::TFiler* filer, std::string_view name, const TStreamProc& read,
                                        const TStreamProc& write, bool hasData);
void SetBinaryPropertyDeclarer(BinaryPropertyDeclarer declarer);
void DeclareBinaryProperty(classes::TFiler* filer, std::string_view name, const TStreamProc& read,
                           const TStreamProc& write, bool hasData);

class TBitmap : public classes::TPersistent {
  ORB_CLASS(TBitmap, classes::TPersistent)

 public:
  TBitmap() = default;

  // A TBitmap copies picture and transparency; null empties it. Other sources: EConvertError.
  void Assign(const classes::TPersistent* source) override;
  void DeclareProperties(classes::TFiler* filer) override;

  // The pixels; call Changed after drawing on them directly.
  gfx::TBitmap& Image() { return image_; }
  const gfx::TBitmap& Image() const { return image_; }
  void SetImage(const gfx::TBitmap& image);
  bool Empty() const { return image_.Empty(); }
  int32_t Width() const { return image_.Width(); }
  int32_t Height() const { return image_.Height(); }
  bool Transparent() const { return image_.Transparent(); }
  void SetTransparent(bool transparent);

  // BMP files (gfx::TBitmap's rules and errors).
  void LoadFromStream(rtl::TStream& stream);
  void SaveToStream(rtl::TStream& stream) const;
  // The "Data" form. Reading a count beyond the rest of the stream, or a negative one, raises EReadError "Stream
  // read error" before anything is allocated; a BMP file that is not valid raises EInvalidGraphic; both leave the
  // picture as it was.
  void ReadData(rtl::TStream& stream);
  void WriteData(rtl::TStream& stream) const;

  classes::TNotifyEvent OnChange;
  void Changed() { OnChange(this); }

 private:
  gfx::TBitmap image_;
};

ORB_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = classes::SetOf<TFontStyle>;

class TFont : public classes::TPersistent {
  ORB_CLASS(TFont, classes::TPersistent)

 public:
  TFont();
  static void Publish(classes::Publisher<TFont>& p);
  // A TFont copies the description (one change); other sources: EConvertError.
  void Assign(const classes::TPersistent* source) override;

  // The description the canvas draws with.
  const gfx::TFont& Description() const { return font_; }

  uint8_t Charset() const { return font_.Charset(); }
  void SetCharset(uint8_t charset) { font_.SetCharset(charset); }
  gfx::TColor Color() const { return font_.Color(); }
  void SetColor(gfx::TColor color) { font_.SetColor(color); }
  int32_t Height() const { return font_.Height(); }
  void SetHeight(int32_t height) { font_.SetHeight(height); }
  rtl::AnsiString Name() const { return font_.Name(); }
  void SetName(const rtl::AnsiString& name) { font_.SetName(name); }
  int32_t Size() const { return font_.Size(); }
  void SetSize(int32_t points) { font_.SetSize(points); }
  // Only bold is drawn; the other styles are kept.
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);

  classes::TNotifyEvent OnChange;

 private:
  gfx::TFont font_;
  TFontStyles style_;
};

}  // namespace ui
