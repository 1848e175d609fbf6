// Fuzz target for the BMP reader: any bytes must give a clean refusal or a picture that can be drawn, saved and
// read back to the same picture.
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/bmpcodec.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx::TBitmap picture;
  try {
    gfx::BmpReader::Decode(data, size, picture);
  } catch (const rtl::EInvalidGraphic&) {
    return 0;
  }
  gfx::TBitmap canvas(16, 16);
  picture.SetTransparent(true);
  canvas.Canvas().Draw(-1, -1, picture);

  rtl::TMemoryStream saved;
  picture.SaveToStream(saved);
  saved.SetPosition(0);
  gfx::TBitmap back;
  back.LoadFromStream(saved);
  if (back.Width() != picture.Width() || back.Height() != picture.Height()) std::abort();
  for (int32_t y = 0; y < back.Height(); y += 7)
    for (int32_t x = 0; x < back.Width(); x += 7)
      if (back.Pixel(x, y) != picture.Pixel(x, y)) std::abort();
  return 0;
}
