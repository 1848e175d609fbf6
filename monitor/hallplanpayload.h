// The hall plan payload, the text result of report kind 14 that the central server writes and the library reads:
// the decimal length N of the collection part, ";", N bytes of the label collection (a THallPlanItems in the
// object stream's one-stream layout), the plan's BMP file, and one last byte that belongs to neither part. Both
// sides frame and split it here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace monitor {

struct HallPlanPayload {
  std::string_view Items;    // the N bytes after the ";", fewer when the payload ends sooner
  std::string_view Picture;  // the bytes after Items up to, not including, the payload's last byte; may be empty
};

// The payload of a collection part and a BMP file; the closing byte is 0.
std::string FrameHallPlanPayload(std::string_view items, std::string_view bmp);
// Splits a payload; none when it holds no ";", the text before the first ";" is no integer (the platform's integer
// parsing) or the integer is negative. The views point into `payload`.
std::optional<HallPlanPayload> SplitHallPlanPayload(std::string_view payload);

}  // namespace monitor
