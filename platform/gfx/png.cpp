/*
 * Encodes a bitmap into a stream as an 8-bit RGB PNG with libpng. SavePng owns the libpng structs
 * and a Context, which the callbacks get back through libpng's error and I/O pointers. Write holds
 * the setjmp, so an error raised while encoding lands there and comes back as false. SavePng then
 * frees the structs before it throws, and SavePngFile runs the same path inside SaveReplacing.
 */
#include "platform/gfx/png.h"

#include <png.h>

#include <cstring>
#include <exception>

#include "platform/gfx/savefile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace gfx {
namespace {

// libpng reports errors by jumping back to png_jmpbuf; a failed stream write is parked in `pending` and rethrown
// after libpng has been cleaned up.
struct Context {
  rtl::TStream* stream;
  std::exception_ptr pending;
  char message[160];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  // SavePng zero-fills the message and at most 159 characters are copied, so the last byte stays a
  // terminator even for a longer text.
  std::strncpy(context->message, message ? message : "", sizeof context->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The handler has ended by the time OnWrite calls png_error; jumping out of the catch block itself
// would skip the end of the exception's handling.
bool WriteSafely(Context& context, const void* data, size_t count) noexcept {
  try {
    context.stream->WriteBuffer(data, static_cast<int64_t>(count));
    return true;
  } catch (...) {
    context.pending = std::current_exception();
    return false;
  }
}

void OnWrite(png_structp png, png_bytep data, size_t count) {
  auto* context = static_cast<Context*>(png_get_io_ptr(png));
  if (!WriteSafely(*context, data, count)) png_error(png, "write failed");
}

void OnFlush(png_structp) {}

bool Write(png_structp png, png_infop info, Context& context, const TBitmap& bitmap) {
  // The jump skips destructors, so this function keeps no locals that need one; the owner of the
  // cleanup is SavePng.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &context, OnWrite, OnFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // These settings describe the rows handed in, not the file: blue and red are swapped, and the
  // filler setting makes libpng skip the byte after each colour triple.
  png_set_bgr(png);
  if (bitmap.PixelFormat() == TPixelFormat::pf32bit) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < bitmap.Height(); ++y) png_write_row(png, const_cast<png_bytep>(bitmap.ScanLine(y)));
  png_write_end(png, info);
  return true;
}

}  // namespace

void SavePng(const TBitmap& bitmap, rtl::TStream& stream) {
  Context context{&stream, nullptr, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (!png) throw rtl::EOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw rtl::EOutOfMemory();
  }
  bool ok = Write(png, info, context, bitmap);
  png_destroy_write_struct(&png, &info);
  if (ok) return;
  // Checked first because OnWrite also leaves "write failed" in the message, which would hide the
  // stream's own exception type.
  if (context.pending) std::rethrow_exception(context.pending);
  throw rtl::EInvalidGraphic(rtl::Format("PNG error: %s", {context.message}));
}

void SavePngFile(const TBitmap& bitmap, const rtl::AnsiString& path) {
  SaveReplacing(path, [&bitmap](rtl::TStream& file) { SavePng(bitmap, file); });
}

}  // namespace gfx
