// The JPEG writer behind TJPEGImage (internal to the graphics library): baseline colour JPEG through libjpeg.
#pragma once

#include "platform/gfx/bitmap.h"
#include "platform/rtl/stream.h"

namespace gfx {

// How many threads compress a picture: `setting` when above 0 (at most 8); otherwise one per processor the calling
// thread may run on (at most 8) for pictures of 1 Mi pixels or more, and one for smaller ones.
int JpegEncodeThreads(const TBitmap& pixels, int setting);

// Writes the pixels as a baseline JPEG file at the quality. With more than one thread the picture is compressed in
// horizontal strips side by side, each a restart interval of the file (the file carries restart markers; the
// pixels' coding is the same). libjpeg's errors raise EInvalidGraphic "JPEG error #<code>".
void EncodeJpeg(const TBitmap& pixels, int quality, int threads, rtl::TStream& stream);

}  // namespace gfx
