#include "monitor/unitsteps.h"

#include <exception>

#include "Standart/comprw.h"
#include "Standart/sortcoll.h"
#include "components/registration.h"
#include "errors/errorfacade.h"
#include "errors/varrecstorage.h"
#include "monitor/hallplanitems.h"
#include "monitor/monitor.h"
#include "numeric/numericvalues.h"
#include "platform/rtl/exception.h"
#include "rpc/rpcbinding.h"
#include "rpc/taskbinding.h"

namespace monitor {
namespace {

struct UnitStep {
  const char* unit;
  void (*load)();
  void (*unload)();
};

// In load order. Units that this build does not contain yet take their places as follows: the component library
// with its fonts between the hall plan classes and the monitor. The comparison lists, after the object stream, have
// nothing to load.
constexpr UnitStep kUnitSteps[] = {
    {"collections", standart::LoadSortColl, standart::UnloadSortColl},
    {"object stream", standart::LoadCompRW, standart::UnloadCompRW},
    {"error facade", errors::LoadErrorFacade, errors::UnloadErrorFacade},
    {"typed-value storage", errors::LoadVarRecsStorage, errors::UnloadVarRecsStorage},
    {"task library binding", rpc::LoadTaskBinding, rpc::UnloadTaskBinding},
    {"RPC binding", rpc::LoadRpcBinding, rpc::UnloadRpcBinding},
    {"decimal values", numeric::LoadNumericValues, numeric::UnloadNumericValues},
    {"hall plan classes", LoadHallPlanClasses, UnloadHallPlanClasses},
    {"component library", components::LoadComponentLibrary, components::UnloadComponentLibrary},
    {"monitor", LoadMonitor, UnloadMonitor},
};
constexpr int kUnitCount = static_cast<int>(sizeof kUnitSteps / sizeof kUnitSteps[0]);

constinit int gLoadedUnits = 0;  // how many steps of the table have run, from the first
constinit bool gLoadRan = false;
constinit rtl::AnsiString gLoadFailure;

void UnloadFrom(int count) {
  for (int i = count - 1; i >= 0; --i) {
    try {
      kUnitSteps[i].unload();
    } catch (...) {
    }
  }
}

}  // namespace

void RunLoadSteps() {
  if (gLoadRan) return;
  gLoadRan = true;
  try {
    for (; gLoadedUnits < kUnitCount; ++gLoadedUnits) kUnitSteps[gLoadedUnits].load();
  } catch (...) {
    const char* unit = kUnitSteps[gLoadedUnits].unit;
    UnloadFrom(gLoadedUnits);
    gLoadedUnits = 0;
    try {
      try {
        throw;
      } catch (const rtl::Exception& e) {
        gLoadFailure = rtl::AnsiString(unit) + ": " + e.Message();
      } catch (const std::exception& e) {
        gLoadFailure = rtl::AnsiString(unit) + ": " + e.what();
      } catch (...) {
        gLoadFailure = rtl::AnsiString(unit) + ": unknown error";
      }
    } catch (...) {
      gLoadFailure = rtl::AnsiString("the library did not load");
    }
  }
}

void RunUnloadSteps() {
  UnloadFrom(gLoadedUnits);
  gLoadedUnits = 0;
}

const rtl::AnsiString& LoadFailure() { return gLoadFailure; }

}  // namespace monitor
