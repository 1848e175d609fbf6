// The shared decimal values: numbers, a stub object and two separator texts that the library creates at load and
// frees at unload for the network's units that share them. Nothing in the library itself reads them.
//
// LoadNumericValues and UnloadNumericValues are steps of the library's ordered load and unload table; they run on
// the loading thread while nothing else uses these values. Loading an already loaded set does nothing, and so does
// unloading a set that is not loaded.
#pragma once

#include <cstdint>

#include "numeric/numeric.h"
#include "platform/classes/object.h"
#include "platform/rtl/ansistring.h"

namespace numeric {

// An object with a single 32-bit field and no operations of its own.
class TStub : public classes::TObject {
  ORB_CLASS(TStub, classes::TObject)

 public:
  int32_t Value = 0;
};

// Seven numbers, in creation order: scales 2, 2, 2, 2, 3, 3, 2, all rounding half away from zero.
inline constexpr int kSharedNumberCount = 7;

// Creates the seven numbers, then the stub, and sets the separator texts "," and ".".
void LoadNumericValues();
// Frees the seven numbers and the stub, then releases the two texts.
void UnloadNumericValues();

// Owned by the shared set; null while it is not loaded (or for an index outside 0..6).
TNumeric* SharedNumber(int index);
TStub* SharedStub();
// "," and "."; empty while the set is not loaded.
rtl::AnsiString SharedCommaText();
rtl::AnsiString SharedPointText();

}  // namespace numeric
