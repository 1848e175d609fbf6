/*
 * Reads PNG pictures by loading the whole file into memory and handing it to the WIC decoder.
 */
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/wic_win32.h"
#include "platform/sys/system.h"

namespace gfx::testing {

TBitmap ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return wic::Decode(bytes.data(), bytes.size(), uint64_t{1} << 28, wic::FileKind::Png);
  } catch (...) {
    return {};
  }
}

bool RunningUnderWine() { return sys::RunningUnderWine(); }

}  // namespace gfx::testing
