// The hall plan the hall plan benchmarks draw: a 1920x1080 picture as relayhub draws it, with 200 tables, and 200
// labels of every font kind and placement, Latin and Windows-1251 texts, two of the 72-point kinds now and then.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

constexpr int32_t kPlanWidth = 1920, kPlanHeight = 1080;

struct HallPlanSample {
  std::string bmp;    // the BMP file's bytes
  std::string items;  // the labels as relayhub writes them
};

HallPlanSample MakeHallPlanSample();

}  // namespace bench
