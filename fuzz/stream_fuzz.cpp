// Any bytes as an object stream. The first byte picks how it is read: 0 by its class name in the one-stream layout,
// 1 into a hall plan collection, 2 merged into a sorted collection that holds items (ignore mode), 3 as two parts
// (a 2-byte struc length, the struc part, the data part), 4 into a test form that owns components (a component
// tree), 5 into a plain object whose component travels embedded, 6 as a tree in the platform's component stream
// format (names inline). The component classes of the tree tests are registered, so modes 0 and 6 read new trees of
// them too. Every read must end in an object or a clean error, with nothing leaked and nothing read out of bounds;
// afterwards no test component is alive and the component name space lock is free.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "Standart/comprw.h"
#include "Standart/comptree_test_support.h"
#include "Standart/netreader.h"
#include "errors/errorfacade.h"
#include "monitor/hallplanitems.h"
#include "platform/rtl/exception.h"
#include "rpc/netdescriptors.h"
#include "storage/varrecstorage.h"

namespace {
const bool kLoaded = [] {
  errors::LoadErrorFacade();
  standart::LoadCompRW();
  storage::LoadVarRecsStorage();
  rpc::RegisterNetDescriptors();
  monitor::LoadHallPlanClasses();
  errors::ExceptErrorList({330, 331});
  comptreetest::RegisterTreeClasses();
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !kLoaded) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 7) {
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
      case 3: {
        if (input.size() < 2) break;
        const size_t strucLength = static_cast<uint8_t>(input[0]) | static_cast<size_t>(static_cast<uint8_t>(input[1]))
                                                                        << 8;
        const std::string_view rest = input.substr(2);
        const std::string_view strucPart = rest.substr(0, strucLength < rest.size() ? strucLength : rest.size());
        rtl::TViewStream struc(strucPart), values(rest.substr(strucPart.size()));
        std::unique_ptr<classes::TPersistent> read(standart::ReadObject(nullptr, &struc, values));
        break;
      }
      case 4: {
        comptreetest::TTestForm form(nullptr);
        (new comptreetest::TTestTimer(&form))->SetName("Clock");
        (new comptreetest::TTestPanel(&form))->SetParentComponent(&form);
        standart::ReadObjectFromText(&form, input);
        break;
      }
      case 6: {
        rtl::TViewStream stream(input);
        std::unique_ptr<classes::TComponent> read(standart::ReadComponentStream(nullptr, stream));
        break;
      }
      default: {
        comptreetest::TTestHolder holder;
        holder.Part = new comptreetest::TTestPanel(nullptr);
        standart::ReadObjectFromText(&holder, input);
        break;
      }
    }
  } catch (const rtl::Exception&) {
    // A clean error is what bad input must give.
  }
  if (comptreetest::LiveCount::live != 0 || classes::GlobalNameSpace().IsWriting()) {
    std::fprintf(stderr, "left behind: %d components, lock %s\n", comptreetest::LiveCount::live.load(),
                 classes::GlobalNameSpace().IsWriting() ? "held" : "free");
    __builtin_trap();
  }
  return 0;
}
