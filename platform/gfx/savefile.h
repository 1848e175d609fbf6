// Writing a picture file (internal to the graphics library).
#pragma once

#include <functional>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

// Replaces the file at `path` with what `write` puts into the stream, or leaves it as it was. The stream is a new
// file beside the target (same folder, a hidden name of its own, made exclusively so that nothing planted there is
// written through); only when `write` has returned is it renamed over the target. A failure on the way (`write`
// raising, the file system refusing) removes the new file and keeps the previous one whole, so readers see either
// the old picture or the new one, never a part. The new file is not forced to disk before the rename.
// Failing to make the new file or to put it in place raises EFCreateError "Cannot create file <path>".
void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write);

}  // namespace gfx
