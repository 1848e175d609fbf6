// Writing a picture file (internal to the graphics library).
#pragma once

#include <functional>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

// Replaces the file at `path` with what `write` puts into the stream. An existing file is removed first and a new
// one made, rather than cut to nothing and rewritten: readers that hold the old file keep it whole, and the file
// system need not flush the old contents before the new ones go in (rewriting in place costs several times more).
// Failing to make the file raises EFCreateError "Cannot create file <path>".
void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write);

}  // namespace gfx
