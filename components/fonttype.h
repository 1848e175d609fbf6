// The font kinds of the network's terminals: a fixed table of fourteen kinds, each a face name and a point size,
// shared by the hall plan picture and the touch-screen components. Kinds 0 to 9 are the proportional family, 10 to
// 13 the fixed family; ftPropAuto and ftFixedAuto are the automatic kinds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/classes/typeinfo.h"

namespace components {

ORB_ENUM(TFontType, ftProp8, ftProp10, ftProp11, ftProp13, ftProp16, ftProp20, ftProp24, ftProp29, ftProp37, ftPropAuto,
         ftFixed13, ftFixed16, ftFixed20, ftFixedAuto)

inline constexpr int kFontTypeCount = 14;

struct TFontTableEntry {
  std::string_view face;
  int32_t size;  // points
};

// The face and size of a kind, as the table holds them (the automatic kinds' 72 points included); null for a value
// beyond the table (a byte from 14 up), which the caller decides about.
const TFontTableEntry* FontTableEntry(uint8_t fontType);

}  // namespace components
