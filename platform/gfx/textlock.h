// The one lock of the text engine: FreeType faces, the glyph cache, fontconfig and the face settings are shared by
// every thread that measures or draws text. Recursive, since drawing resolves faces while holding it.
#pragma once

#include <mutex>

namespace gfx {

std::recursive_mutex& TextLock();

}  // namespace gfx
