/*
 * Serialises a hall plan's items into a memory stream and returns the bytes, binary zeros
 * included, as a string.
 */
#include "tools/relayhub/hallplanpayload.h"

#include "Standart/netwriter.h"

namespace relayhub {

std::string WriteHallPlanItems(monitor::THallPlanItems& items) {
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

}  // namespace relayhub
