// PNG saving of a bitmap through libpng (WIC on Windows), for screenshots and test output: 8-bit RGB, no interlacing, the fourth
// byte of 32-bit pixels dropped. libpng's errors become EInvalidGraphic "PNG error: <libpng's message>"; stream
// errors pass through unchanged.
#pragma once

#include "platform/gfx/bitmap.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

void SavePng(const TBitmap& bitmap, rtl::TStream& stream);
void SavePngFile(const TBitmap& bitmap, const rtl::AnsiString& path);

}  // namespace gfx
