// Any bytes as a select string: parsed, asked about names, turned into sub-masks and item masks, and used to write a
// hall plan collection with a nested object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Standart/comprw.h"
#include "Standart/netmask.h"
#include "Standart/netwriter.h"
#include "monitor/hallplanitems.h"
#include "platform/rtl/exception.h"
#include "rpc/netdescriptors.h"

namespace {
const bool kLoaded = [] {
  standart::LoadCompRW();
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kLoaded) return 0;
  const std::string_view select(reinterpret_cast<const char*>(data), size);
  try {
    standart::MaskPtr mask = standart::MaskOfSelect(select);
    for (std::string_view name : {"LEFT", "FONT", "ITEMS", "", "{"}) (void)standart::IsSelected(mask.get(), name);
    standart::MaskPtr sub = standart::SubMask(mask.get(), "FONT");
    standart::MaskPtr items = standart::ItemMask(mask.get());
    (void)standart::ItemMask(items.get());
    (void)standart::SubMask(sub.get(), "NAME");
  } catch (const rtl::Exception&) {
  }
  try {
    monitor::THallPlanItems labels;
    labels.CreateItem(1, nullptr);
    rpc::tProtocols protocols;
    protocols.Connects->Add("line");
    protocols.CreateItem(2, nullptr);
    rtl::TMemoryStream out;
    standart::WriteObject(&labels, nullptr, out, select);
    standart::WriteObject(&protocols, nullptr, out, select);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
