/*
 * Loads and saves TJPEGImage's pixels. Saving passes them on to the encoder with the quality and
 * thread count in force. Loading presents the rest of the stream to libjpeg as one block of
 * memory, reads the header, sizes a bitmap, decodes into it, and only then replaces the image.
 * libjpeg's fatal errors jump back into the step that is running, which cleans up and returns
 * false; the exception is raised after that, outside libjpeg.
 */
#include "platform/gfx/jpeg.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/jpegencoder.h"
#include "platform/gfx/jpegerror.h"
#include "platform/gfx/savefile.h"

#include <jerror.h>

namespace gfx {
namespace {

using jpegerror::Failure;

// Together with kFreePixels this sets the budget: a file of 1000 bytes may claim 512,000 +
// 4,194,304 = 4,706,304 pixels. The free part lets small, highly compressible pictures through.
constexpr uint64_t kPixelsPerFileByte = 512;
constexpr uint64_t kFreePixels = uint64_t{1} << 22;
// At three bytes per pixel this allows 715,827,882 pixels, however long the file is.
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 31;

// Source: the whole file in memory. Running out of data inserts an end marker, as libjpeg's own sources do, so
// that a truncated file decodes to what it holds.
struct MemorySource {
  jpeg_source_mgr manager;
  const JOCTET* data;
  size_t size;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

// Called when the block is used up. TRUE tells libjpeg that data is there; FALSE would mean
// suspension, which the callers do not handle.
boolean FillInput(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  // A skip may reach past the end of the file. With 10 bytes left and 15 to skip, 5 remain after
  // the first pass, and the refills of two bytes each absorb them, so the pointer never leaves the
  // buffer.
  while (static_cast<size_t>(count) > info->src->bytes_in_buffer) {
    count -= static_cast<long>(info->src->bytes_in_buffer);
    FillInput(info);
  }
  info->src->next_input_byte += count;
  info->src->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void SetUpSource(MemorySource& source) {
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInput;
  source.manager.skip_input_data = SkipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.manager.next_input_byte = source.data;
  source.manager.bytes_in_buffer = source.size;
}

// Decoding runs in two steps so that the bitmap can be sized between them, outside libjpeg. Each step destroys the
// struct when it fails. The header step also refuses pictures the file cannot justify (code 0), before libjpeg
// allocates anything for the pixels.
bool ReadHeader(jpeg_decompress_struct& info, Failure& failure, MemorySource& source) {
  // The jump back skips destructors, so keep objects that own anything out of this function and
  // ReadPixels.
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The error manager has to be in place before the create call, which reports through it; the
  // source has to follow, because creating clears the struct.
  info.err = &failure.manager;
  jpeg_create_decompress(&info);
  SetUpSource(source);
  info.src = &source.manager;
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&info);
  const uint64_t count = uint64_t{info.output_width} * info.output_height;
  if (count > kPixelsPerFileByte * source.size + kFreePixels || count * 3 > kMaxPictureBytes) {
    failure.code = 0;
    jpeg_destroy_decompress(&info);
    return false;
  }
  return true;
}

bool ReadPixels(jpeg_decompress_struct& info, Failure& failure, TBitmap& out, size_t& consumed, size_t size) {
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.ScanLine(static_cast<int32_t>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  // What libjpeg has not read lies behind the end marker: 120 bytes left of 5000 give 4880. For a
  // file that ran out, the count refers to the inserted marker instead.
  consumed = size - info.src->bytes_in_buffer;
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

void TJPEGImage::SaveToStream(rtl::TStream& stream) const {
  EncodeJpeg(pixels_, quality_, JpegEncodeThreads(pixels_, threads_), stream);
}

void TJPEGImage::SaveToFile(const rtl::AnsiString& path) const {
  SaveReplacing(path, [this](rtl::TStream& file) { SaveToStream(file); });
}

void TJPEGImage::LoadFromStream(rtl::TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t remaining = std::max<int64_t>(stream.Size() - start, 0);
  std::vector<uint8_t> copy;
  MemorySource source{};
  // A memory stream is decoded in place, without a copy; other streams are read to their end
  // first.
  if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&stream)) {
    source.data = memory->Memory() + start;
  } else {
    copy.resize(static_cast<size_t>(remaining));
    stream.ReadBuffer(copy.data(), remaining);
    source.data = copy.data();
  }
  source.size = static_cast<size_t>(remaining);

  Failure failure;
  jpegerror::Install(failure);
  jpeg_decompress_struct info{};
  if (!ReadHeader(info, failure, source)) jpegerror::Raise(failure);
  TBitmap decoded;
  // Between the two steps nobody else destroys the struct, so a failed allocation has to do it
  // here.
  try {
    decoded = TBitmap(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  size_t consumed = 0;
  if (!ReadPixels(info, failure, decoded, consumed, source.size)) jpegerror::Raise(failure);
  pixels_ = std::move(decoded);
  // Needed for both kinds of stream: the memory stream has not moved yet, and a copied one has
  // been read past any data that follows the picture.
  stream.SetPosition(start + static_cast<int64_t>(consumed));
}

void TJPEGImage::LoadFromFile(const rtl::AnsiString& path) {
  rtl::TFileStream file(path, rtl::TFileStream::fmOpenRead);
  LoadFromStream(file);
}

}  // namespace gfx
