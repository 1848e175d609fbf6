// Any bytes as what orbstream reads: a payload to dump (class-aware and raw; every dump must build back into the
// same bytes), and a text to build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/netclasses/netclasses.h"
#include "tools/orbstream/streamtext.h"

namespace {
const bool kLoaded = [] {
  netclasses::LoadNetworkClasses();
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kLoaded) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (bool raw : {false, true}) {
    try {
      const std::string text = orbstream::Dump(input, orbstream::DumpOptions{raw});
      if (orbstream::Build(text) != input) std::abort();  // dump then build must reproduce the input
    } catch (const orbstream::FormatError&) {
    }
  }
  try {
    (void)orbstream::Build(input);
  } catch (const orbstream::FormatError&) {
  }
  return 0;
}
