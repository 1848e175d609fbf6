// Writing a picture file (internal to the graphics library).
#pragma once

#include <functional>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

// Replaces the file at `path` (as hosts write it, named through filesystem.h) with what `write` puts into the stream,
// or leaves it as it was. The stream is a new file beside the target (same folder, a hidden name of its own, made
// exclusively so that nothing planted there is written through); only when `write` has returned is it renamed over
// the target, keeping the target's permissions. A failure on the way (`write` raising, the file system refusing)
// removes the new file and keeps the previous one whole, so readers see either the old picture or the new one, never
// a part. The new file is not forced to disk before the rename.
// A target that cannot be written is kept as well: one this process may not write, or one without any write
// permission (read-only, kept even for a privileged process).
// Failing to make the new file, a target that cannot be written and failing to put the new file in place raise
// EFCreateError "Cannot create file <path>".
void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write);

}  // namespace gfx
