#include "tools/relayhub/hallplanpayload.h"

#include "Standart/netwriter.h"

namespace relayhub {

std::string WriteHallPlanItems(monitor::THallPlanItems& items) {
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string FrameHallPlanPayload(std::string_view items, std::string_view bmp) {
  std::string payload = std::to_string(items.size()) + ";";
  payload.reserve(payload.size() + items.size() + bmp.size() + 1);
  payload.append(items).append(bmp);
  payload.push_back('\0');  // the closing byte: the reader stops the picture one byte before the end
  return payload;
}

}  // namespace relayhub
