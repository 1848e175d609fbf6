/*
 * Saves bitmaps as PNG through WIC; the path version wraps the stream version in SaveReplacing.
 */
#include "platform/gfx/png.h"
#include "platform/gfx/savefile.h"
#include "platform/gfx/wic_win32.h"

namespace gfx {

void SavePng(const TBitmap& bitmap, rtl::TStream& stream) { wic::Encode(bitmap, wic::FileKind::Png, 0, stream); }

void SavePngFile(const TBitmap& bitmap, const rtl::AnsiString& path) {
  SaveReplacing(path, [&bitmap](rtl::TStream& file) { SavePng(bitmap, file); });
}

}  // namespace gfx
