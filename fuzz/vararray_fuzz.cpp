// Any bytes as the content of a stored typed-value array ("VarArray"): read, written again and released.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Standart/comprw.h"
#include "errors/errorfacade.h"
#include "platform/rtl/exception.h"
#include "storage/varrecstorage.h"

namespace {
const bool kLoaded = [] {
  errors::LoadErrorFacade();
  standart::LoadCompRW();
  storage::LoadVarRecsStorage();
  errors::ExceptErrorList({330, 331});
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kLoaded) return 0;
  storage::tVarRecsStorage storage;
  rtl::TViewStream input(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    storage.ReadVarArray(input);
    rtl::TMemoryStream again;
    storage.WriteVarArray(again);
  } catch (const rtl::Exception&) {
    // A clean error is what bad input must give; the values read so far are released with the storage.
  }
  return 0;
}
