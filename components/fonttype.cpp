/*
 * Looks up a font kind's face and point size by using the kind's number as the table index.
 */
#include "components/fonttype.h"

namespace components {

namespace {
// Row order is that of TFontType: ftFixed13 is 10 and takes {"Courier New", 10}.
constexpr TFontTableEntry kFontTable[kFontTypeCount] = {
    {"Small Fonts", 5},    {"Small Fonts", 6},    {"Small Fonts", 7},    {"MS Sans Serif", 8},  {"MS Sans Serif", 10},
    {"MS Sans Serif", 12}, {"MS Sans Serif", 14}, {"MS Sans Serif", 18}, {"MS Sans Serif", 24}, {"MS Sans Serif", 72},
    {"Courier New", 10},   {"Courier NEW", 12},   {"Courier NEW", 15},   {"Courier New", 72},
};
}  // namespace

const TFontTableEntry* FontTableEntry(uint8_t fontType) {
  return fontType < kFontTypeCount ? &kFontTable[fontType] : nullptr;
}

}  // namespace components
