#include <algorithm>
#include <vector>

#include "platform/gfx/jpeg.h"
#include "platform/gfx/savefile.h"
#include "platform/gfx/wic_win32.h"

namespace gfx {
namespace {

constexpr uint64_t kPixelsPerFileByte = 512;
constexpr uint64_t kFreePixels = uint64_t{1} << 22;

}  // namespace

// WIC's JPEG encoder writes baseline files; the quality becomes its "ImageQuality" (60 is 0.6).
void TJPEGImage::SaveToStream(rtl::TStream& stream) const {
  wic::Encode(pixels_, wic::FileKind::Jpeg, static_cast<float>(quality_) / 100.0f, stream);
}

void TJPEGImage::SaveToFile(const rtl::AnsiString& path) const {
  SaveReplacing(path, [this](rtl::TStream& file) { SaveToStream(file); });
}

// The whole rest of the stream is handed to the decoder; the position ends at the stream's end.
void TJPEGImage::LoadFromStream(rtl::TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t remaining = std::max<int64_t>(stream.Size() - start, 0);
  std::vector<uint8_t> copy(static_cast<size_t>(remaining));
  stream.ReadBuffer(copy.data(), remaining);
  try {
    pixels_ = wic::Decode(copy.data(), copy.size(), kPixelsPerFileByte * copy.size() + kFreePixels, wic::FileKind::Jpeg);
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
}

void TJPEGImage::LoadFromFile(const rtl::AnsiString& path) {
  rtl::TFileStream file(path, rtl::TFileStream::fmOpenRead);
  LoadFromStream(file);
}

}  // namespace gfx
