// The background pictures of the hall plans as the sample restaurant draws them: a parquet floor in the plan's
// colour, walls with windows and a door, and every table seen from above (table top and chairs) centred on its
// label point, so that the labels the monitor draws later sit on their tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace relayhub {

struct TableShape {
  int32_t left = 0;        // the label point, which is the table's centre, in pixels
  int32_t top = 0;
  int32_t touchRange = 0;  // half the side of the touch square; the table and its chairs fill it
  int32_t seats = 0;
};

// A 24-bit BMP file of the plan. `floorColor` is a colour value with red in the low byte.
std::string DrawHallPicture(int32_t width, int32_t height, int32_t floorColor, std::span<const TableShape> tables);

}  // namespace relayhub
