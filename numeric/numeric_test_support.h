// Test operands built in place with their mantissa (numbers are objects and cannot be copied).
#pragma once

#include <cstdint>

#include "numeric/numeric.h"

namespace numeric {

class TTestNumber : public TNumeric {
 public:
  TTestNumber(uint8_t scale, int64_t value, uint8_t roundMode = rmHalfAwayFromZero) : TNumeric(scale, roundMode) {
    SetMantissa(value);
  }
};

}  // namespace numeric
