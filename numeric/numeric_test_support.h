// Test numbers built in place with their mantissa (numbers are objects and cannot be copied).
#pragma once

#include <cstdint>
#include <string>

#include "numeric/numeric.h"

namespace numeric {

class TTestNumber : public TNumeric {
 public:
  TTestNumber(uint8_t scale, int64_t value, uint8_t roundMode = rmHalfAwayFromZero) : TNumeric(scale, roundMode) {
    SetMantissa(value);
  }
};

// Runs check on a plain TNumeric, which rounds directly, and on a subclass, which rounds through its DivRound
// slot; both must come out alike. The label names the variant in failure messages.
template <typename Check>
void OnPlainAndDerived(uint8_t scale, int64_t value, uint8_t roundMode, Check check) {
  TNumeric plain(scale, roundMode);
  plain.SetMantissa(value);
  check(plain, std::string("plain"));
  TTestNumber derived(scale, value, roundMode);
  check(static_cast<TNumeric&>(derived), std::string("derived"));
}

}  // namespace numeric
