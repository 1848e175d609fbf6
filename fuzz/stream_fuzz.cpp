// Any bytes as an object stream. The first byte picks how it is read: 0 by its class name in the one-stream layout,
// 1 into a hall plan collection, 2 merged into a sorted collection that holds items (ignore mode), 3 as two parts
// (a 2-byte struc length, the struc part, the data part). Every read must end in an object or a clean error, with
// nothing leaked and nothing read out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "errors/errorfacade.h"
#include "errors/varrecstorage.h"
#include "monitor/hallplanitems.h"
#include "platform/rtl/exception.h"
#include "rpc/netdescriptors.h"

namespace {
const bool kLoaded = [] {
  errors::LoadErrorFacade();
  standart::LoadCompRW();
  errors::LoadVarRecsStorage();
  rpc::RegisterNetDescriptors();
  monitor::LoadHallPlanClasses();
  errors::ExceptErrorList({330, 331});
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !kLoaded) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0: {
        std::unique_ptr<classes::TPersistent> read(standart::ReadObjectFromText(nullptr, input));
        break;
      }
      case 1: {
        monitor::THallPlanItems items;
        standart::ReadObjectFromText(&items, input);
        break;
      }
      case 2: {
        rpc::tProtocols protocols;
        protocols.SetDuplicates(standart::dmIgnore);
        for (int id : {1, 2, 5}) protocols.CreateItem(id, nullptr);
        standart::ReadObjectFromText(&protocols, input);
        break;
      }
      default: {
        if (input.size() < 2) break;
        const size_t strucLength = static_cast<uint8_t>(input[0]) | static_cast<size_t>(static_cast<uint8_t>(input[1]))
                                                                        << 8;
        const std::string_view rest = input.substr(2);
        const std::string_view strucPart = rest.substr(0, strucLength < rest.size() ? strucLength : rest.size());
        rtl::TViewStream struc(strucPart), values(rest.substr(strucPart.size()));
        std::unique_ptr<classes::TPersistent> read(standart::ReadObject(nullptr, &struc, values));
        break;
      }
    }
  } catch (const rtl::Exception&) {
    // A clean error is what bad input must give.
  }
  return 0;
}
