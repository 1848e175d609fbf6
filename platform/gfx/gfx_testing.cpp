/*
 * Supplies the paths, pictures and fonts that the graphics tests share. Paths are plain joins onto
 * a folder fixed at build time, named by the environment or given by the test framework; no folder
 * is created or checked here. Pictures are computed from their arguments alone, so a test sees the
 * same input on each run. InkBox works the other way round and reduces a drawn bitmap to the
 * bounds of what was drawn.
 */
#include "platform/gfx/gfx_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gfx::testing {

std::string SuitePath(const std::string& relative) {
  // The build points at the shared test data beside the source tree; ORB_TESTDATA_DIR in the environment overrides
  // that for trees laid out differently.
  const char* override = std::getenv("ORB_TESTDATA_DIR");
  // A variable that is set but empty counts as unset.
  return std::string(override && *override ? override : ORB_TESTDATA_DIR) + "/bmpsuite/" + relative;
}

std::string ScratchPath(const std::string& name) { return ::testing::TempDir() + "/orb_gfx_" + name; }

std::string OutputPath(const std::string& name) { return std::string(ORB_TEST_OUTPUT_DIR) + "/" + name; }

TBitmap SmoothPicture(int32_t width, int32_t height, TPixelFormat format) {
  TBitmap b(width, height, format);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      double dx = x - width / 2.0, dy = y - height / 2.0;
      double disc = std::exp(-(dx * dx + dy * dy) / (width * height / 8.0));
      // The divisor is at least 1, so a picture one pixel wide or high gets 0 here instead of a
      // division by zero.
      auto r = static_cast<uint8_t>(255.0 * x / std::max(1, width - 1));
      auto g = static_cast<uint8_t>(255.0 * y / std::max(1, height - 1));
      auto bl = static_cast<uint8_t>(64 + 160 * disc);
      b.SetPixel(x, y, RGB(r, g, bl));
    }
  return b;
}

TBitmap Filled(int32_t width, int32_t height, TColor color) {
  TBitmap b(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, color);
  return b;
}

TFont MakeFont(const char* face, int points, bool bold, uint8_t charset, TColor color) {
  TFont f;
  f.SetName(face);
  f.SetSize(points);
  f.SetBold(bold);
  f.SetCharset(charset);
  f.SetColor(color);
  return f;
}

TRect InkBox(const TBitmap& bitmap, TColor background) {
  // The box starts inside out, so the first differing pixel sets all four edges: one at (3, 5)
  // gives {3, 5, 4, 6}. If none differs the box stays inside out, which IsEmpty turns into {0, 0,
  // 0, 0}.
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != background) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.IsEmpty() ? TRect{} : box;
}

}  // namespace gfx::testing
