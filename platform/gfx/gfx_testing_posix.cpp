/*
 * Reads PNG pictures with libpng's simplified interface, which converts them to 8-bit blue, green,
 * red.
 */
#include <png.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/gfx_testing.h"

namespace gfx::testing {

TBitmap ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGR;
  TBitmap out(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  // The zeros matter: without a background colour libpng blends transparent pixels onto what the
  // buffer holds, here black.
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return {};
  const size_t row = PNG_IMAGE_ROW_STRIDE(image);
  // Going through ScanLine for each row leaves the bitmap free to pad or order its rows
  // differently from libpng's buffer.
  for (int32_t y = 0; y < out.Height(); ++y)
    std::copy_n(buffer.data() + y * row, static_cast<size_t>(out.Width()) * 3, out.ScanLine(y));
  return out;
}

bool RunningUnderWine() { return false; }

}  // namespace gfx::testing
