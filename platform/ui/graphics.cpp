/*
 * Implements the picture and font objects that components publish, each a wrapper around a gfx
 * value. TBitmap's mutators here change the wrapped image and then call Changed, while TFont lets
 * the wrapped font's own notification pass through. The picture's bytes travel through
 * DeclareBinaryProperty, which picks the filer or the installed declarer and gives it ReadData and
 * WriteData as callbacks.
 */
#include "platform/ui/graphics.h"

#include "platform/classes/filer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/rtlconsts.h"

namespace ui {

namespace {
BinaryPropertyDeclarer declarer = nullptr;
}  // namespace

void SetBinaryPropertyDeclarer(BinaryPropertyDeclarer d) { declarer = d; }

void DeclareBinaryProperty(classes::TFiler* filer, std::string_view name, const TStreamProc& read,
                           const TStreamProc& write, bool hasData) {
  if (!filer) return;
  if (declarer) {
    declarer(filer, name, read, write, hasData);
  } else {
    filer->DeclareBinaryProperty(name, read, write, hasData);
  }
}

// --- TBitmap ---

void TBitmap::Assign(const classes::TPersistent* source) {
  if (!source) {
    image_ = gfx::TBitmap();
    Changed();
    return;
  }
  if (auto* other = classes::As<TBitmap>(source)) {
    image_ = other->image_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TBitmap::DeclareProperties(classes::TFiler* filer) {
  // Both callbacks capture this, so they may run only while the picture lives; whether there is
  // data is settled here, at declaration.
  DeclareBinaryProperty(
      filer, "Data", [this](rtl::TStream& s) { ReadData(s); }, [this](rtl::TStream& s) { WriteData(s); }, !Empty());
}

void TBitmap::SetImage(const gfx::TBitmap& image) {
  image_ = image;
  Changed();
}

void TBitmap::SetTransparent(bool transparent) {
  if (image_.Transparent() == transparent) return;
  image_.SetTransparent(transparent);
  Changed();
}

void TBitmap::LoadFromStream(rtl::TStream& stream) {
  image_.LoadFromStream(stream);
  Changed();
}

void TBitmap::SaveToStream(rtl::TStream& stream) const { image_.SaveToStream(stream); }

void TBitmap::ReadData(rtl::TStream& stream) {
  uint8_t count[4];
  stream.ReadBuffer(count, 4);
  // The top byte is widened to unsigned before its shift so that it can't overflow an int; bytes
  // FF FF FF FF become -1 and are refused below.
  int64_t size = static_cast<int32_t>(count[0] | count[1] << 8 | count[2] << 16 | uint32_t{count[3]} << 24);
  if (size < 0 || size > stream.Size() - stream.Position()) throw rtl::EReadError(rtl::consts::kReadError);
  rtl::TMemoryStream file;
  if (size > 0) file.CopyFrom(stream, size);
  file.SetPosition(0);
  // Decoding into a local means a throw leaves image_ untouched. The transparency setting is
  // carried over from the old picture.
  gfx::TBitmap next;
  next.LoadFromStream(file);
  next.SetTransparent(image_.Transparent());
  image_ = std::move(next);
  Changed();
}

void TBitmap::WriteData(rtl::TStream& stream) const {
  // The count precedes the bytes but is known only after saving, hence the buffer; 310 bytes give
  // the prefix 36 01 00 00.
  rtl::TMemoryStream file;
  image_.SaveToStream(file);
  auto size = static_cast<uint32_t>(file.Size());
  uint8_t count[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                      static_cast<uint8_t>(size >> 24)};
  stream.WriteBuffer(count, 4);
  if (size > 0) stream.WriteBuffer(file.Memory(), size);
}

// --- TFont ---

TFont::TFont() {
  font_.OnChange = [this] { OnChange(this); };
}

void TFont::Publish(classes::Publisher<TFont>& p) {
  p.Property("Charset", &TFont::Charset, &TFont::SetCharset).Default(gfx::DEFAULT_CHARSET);
  p.Property("Color", &TFont::Color, &TFont::SetColor);
  p.Property("Height", &TFont::Height, &TFont::SetHeight);
  p.Property("Name", &TFont::Name, &TFont::SetName);
  p.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

void TFont::Assign(const classes::TPersistent* source) {
  if (auto* other = classes::As<TFont>(source)) {
    // Copied before font_, whose change notification may run a handler that reads Style.
    style_ = other->style_;
    font_.Assign(other->font_);
    return;
  }
  TPersistent::Assign(source);
}

void TFont::SetStyle(TFontStyles style) {
  if (style_ == style) return;
  style_ = style;
  // One notification either way: adding fsItalic alone leaves bold as it was, so OnChange is
  // called directly.
  bool bold = style.Contains(fsBold);
  if (font_.Bold() != bold) {
    font_.SetBold(bold);  // tells OnChange
  } else {
    OnChange(this);
  }
}

}  // namespace ui
