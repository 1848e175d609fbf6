#include "platform/gfx/jpeg.h"

// libjpeg's header needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <algorithm>
#include <exception>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace gfx {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr uint64_t kPixelsPerFileByte = 512;
constexpr uint64_t kFreePixels = uint64_t{1} << 22;
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 31;

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the setjmp in the
// function that called into libjpeg. Between that setjmp and the jump only C frames and callbacks without
// destructible locals may stand. Failures of our own callbacks (a stream that cannot be written) are parked in
// `pending` and rethrown once libjpeg is out of the way.
struct Failure {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole record
  std::jmp_buf jump;
  int code = 0;
  std::exception_ptr pending;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* failure = reinterpret_cast<Failure*>(info->err);
  failure->code = info->err->msg_code;
  std::longjmp(failure->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

void InstallErrorManager(Failure& failure) {
  jpeg_std_error(&failure.manager);
  failure.manager.error_exit = ErrorExit;
  failure.manager.output_message = IgnoreMessage;
}

[[noreturn]] void Raise(const Failure& failure) {
  if (failure.pending) std::rethrow_exception(failure.pending);
  throw rtl::EInvalidGraphic(rtl::Format(rtl::consts::kJpegError, {failure.code}));
}

// Destination: a buffer emptied into the stream.
struct StreamDestination {
  jpeg_destination_mgr manager;
  rtl::TStream* stream;
  Failure* failure;
  std::vector<JOCTET> buffer;
};

bool Flush(StreamDestination& dest, size_t count) noexcept {
  try {
    dest.stream->WriteBuffer(dest.buffer.data(), static_cast<int64_t>(count));
    return true;
  } catch (...) {
    dest.failure->pending = std::current_exception();
    return false;
  }
}

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  dest->manager.next_output_byte = dest->buffer.data();
  dest->manager.free_in_buffer = dest->buffer.size();
}

boolean EmptyOutput(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  if (!Flush(*dest, dest->buffer.size())) std::longjmp(dest->failure->jump, 1);
  dest->manager.next_output_byte = dest->buffer.data();
  dest->manager.free_in_buffer = dest->buffer.size();
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  if (!Flush(*dest, dest->buffer.size() - dest->manager.free_in_buffer)) std::longjmp(dest->failure->jump, 1);
}

// Runs the whole compression; false after a libjpeg error or a failed write (the struct is destroyed either way).
bool Compress(jpeg_compress_struct& info, Failure& failure, StreamDestination& dest, const TBitmap& pixels,
              int quality) {
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  info.err = &failure.manager;
  jpeg_create_compress(&info);
  info.dest = &dest.manager;
  info.image_width = static_cast<JDIMENSION>(pixels.Width());
  info.image_height = static_cast<JDIMENSION>(pixels.Height());
  const bool wide = pixels.PixelFormat() == TPixelFormat::pf32bit;
  info.input_components = wide ? 4 : 3;
  info.in_color_space = wide ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  JSAMPROW rows[16];
  while (info.next_scanline < info.image_height) {
    JDIMENSION count = 0;
    for (; count < 16 && info.next_scanline + count < info.image_height; ++count)
      rows[count] = const_cast<JSAMPROW>(pixels.ScanLine(static_cast<int32_t>(info.next_scanline + count)));
    jpeg_write_scanlines(&info, rows, count);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Source: the whole file in memory. Running out of data inserts an end marker, as libjpeg's own sources do, so
// that a truncated file decodes to what it holds.
struct MemorySource {
  jpeg_source_mgr manager;
  const JOCTET* data;
  size_t size;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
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
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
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
  consumed = size - info.src->bytes_in_buffer;
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

void TJPEGImage::SaveToStream(rtl::TStream& stream) const {
  Failure failure;
  InstallErrorManager(failure);
  StreamDestination dest{};
  dest.manager.init_destination = InitDestination;
  dest.manager.empty_output_buffer = EmptyOutput;
  dest.manager.term_destination = TermDestination;
  dest.stream = &stream;
  dest.failure = &failure;
  dest.buffer.resize(kBufferBytes);
  jpeg_compress_struct info{};
  if (!Compress(info, failure, dest, pixels_, quality_)) Raise(failure);
}

void TJPEGImage::SaveToFile(const rtl::AnsiString& path) const {
  rtl::TFileStream file(path, rtl::TFileStream::fmCreate);
  SaveToStream(file);
}

void TJPEGImage::LoadFromStream(rtl::TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t remaining = std::max<int64_t>(stream.Size() - start, 0);
  std::vector<uint8_t> copy;
  MemorySource source{};
  if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&stream)) {
    source.data = memory->Memory() + start;
  } else {
    copy.resize(static_cast<size_t>(remaining));
    stream.ReadBuffer(copy.data(), remaining);
    source.data = copy.data();
  }
  source.size = static_cast<size_t>(remaining);

  Failure failure;
  InstallErrorManager(failure);
  jpeg_decompress_struct info{};
  if (!ReadHeader(info, failure, source)) Raise(failure);
  TBitmap decoded;
  try {
    decoded = TBitmap(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  size_t consumed = 0;
  if (!ReadPixels(info, failure, decoded, consumed, source.size)) Raise(failure);
  pixels_ = std::move(decoded);
  stream.SetPosition(start + static_cast<int64_t>(consumed));
}

void TJPEGImage::LoadFromFile(const rtl::AnsiString& path) {
  rtl::TFileStream file(path, rtl::TFileStream::fmOpenRead);
  LoadFromStream(file);
}

}  // namespace gfx
