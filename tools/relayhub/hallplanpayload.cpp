#include "tools/relayhub/hallplanpayload.h"

namespace relayhub {

std::string FrameHallPlanPayload(std::string_view items, std::string_view bmp) {
  std::string payload = std::to_string(items.size()) + ";";
  payload.reserve(payload.size() + items.size() + bmp.size() + 1);
  payload.append(items).append(bmp);
  payload.push_back('\0');  // the closing byte: the reader stops the picture one byte before the end
  return payload;
}

}  // namespace relayhub
