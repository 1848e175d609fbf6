// Compiled into each test program that measures or draws text: after its last test the program releases the text
// engine, as the library's graphics unload step does. A program that uses the platform directly runs no unload
// steps, and a fontconfig configuration still alive at exit reads as a leak to LeakSanitizer (fontconfig keeps
// some of its pointers as offsets, which the leak check cannot follow).
#include <gtest/gtest.h>

#include "platform/gfx/textengine.h"

namespace {

class ReleaseTextEngineAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { gfx::ReleaseTextEngine(); }
};

[[maybe_unused]] ::testing::Environment* const kReleaseAtEnd =
    ::testing::AddGlobalTestEnvironment(new ReleaseTextEngineAtEnd);

}  // namespace
