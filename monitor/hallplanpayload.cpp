/*
 * Joins and splits the two parts of a hall plan payload; the length in front is what separates
 * them, as both are binary.
 */
#include "monitor/hallplanpayload.h"

#include <cstdint>

#include "platform/rtl/strutils.h"

namespace monitor {

std::string FrameHallPlanPayload(std::string_view items, std::string_view bmp) {
  std::string payload = std::to_string(items.size()) + ";";
  payload.reserve(payload.size() + items.size() + bmp.size() + 1);
  payload.append(items).append(bmp);
  payload.push_back('\0');  // the closing byte: the reader stops the picture one byte before the end
  return payload;
}

std::optional<HallPlanPayload> SplitHallPlanPayload(std::string_view payload) {
  // The first ";" ends the length; later ones may be data.
  const size_t separator = payload.find(';');
  if (separator == std::string_view::npos) return std::nullopt;
  int32_t length = 0;
  if (!rtl::TryStrToInt(payload.substr(0, separator), length) || length < 0) return std::nullopt;
  const std::string_view rest = payload.substr(separator + 1);
  HallPlanPayload parts;
  // substr stops at the payload's end: "9;abc" gives the items "abc" and no picture.
  parts.Items = rest.substr(0, static_cast<size_t>(length));
  const std::string_view afterItems = rest.substr(parts.Items.size());
  // Drops the closing byte.
  if (!afterItems.empty()) parts.Picture = afterItems.substr(0, afterItems.size() - 1);
  return parts;
}

}  // namespace monitor
