#include "monitor/unitsteps.h"

#include <exception>

#include "Standart/comprw.h"
#include "Standart/sortcoll.h"
#include "components/registration.h"
#include "errors/errorfacade.h"
#include "monitor/hallplanitems.h"
#include "monitor/monitor.h"
#include "numeric/numericvalues.h"
#include "platform/classes/component.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/ui/form.h"
#include "rpc/rpcbinding.h"
#include "rpc/taskbinding.h"
#include "storage/varrecstorage.h"

namespace monitor {
namespace {

// The platform's process-wide state is made on first use; the unload steps of its units free it, after every unit
// above them.
void LoadNothing() {}

struct UnitStep {
  const char* unit;
  void (*load)();
  void (*unload)();
};

// In load order. The platform's units come first, each after the ones it uses: the runtime library (locale and code
// pages), the classes (property lists, fix-ups), the graphics (fonts, FreeType, fontconfig), the window platform
// (message tables, screen and windows). The comparison lists, after the object stream, have nothing to load.
constexpr UnitStep kUnitSteps[] = {
    {"runtime library", LoadNothing, rtl::ReleaseLocale},
    {"classes", LoadNothing, classes::ReleaseClassPlatform},
    {"graphics", LoadNothing, gfx::ReleaseTextEngine},
    {"window platform", LoadNothing, ui::ReleaseWindowPlatform},
    {"collections", standart::LoadSortColl, standart::UnloadSortColl},
    {"object stream", standart::LoadCompRW, standart::UnloadCompRW},
    {"error facade", errors::LoadErrorFacade, errors::UnloadErrorFacade},
    {"typed-value storage", storage::LoadVarRecsStorage, storage::UnloadVarRecsStorage},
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
// Raw text variable, constant-initialised: no exit handler destroys it.
constinit char* gLoadFailure = nullptr;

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
      gLoadFailure = (rtl::AnsiString(unit) + ": " + rtl::CurrentExceptionMessage()).Detach();
    } catch (...) {
      gLoadFailure = rtl::AnsiString("the library did not load").Detach();
    }
  }
}

void RunUnloadSteps() {
  UnloadFrom(gLoadedUnits);
  gLoadedUnits = 0;
  rtl::textraw::Release(gLoadFailure);
}

rtl::AnsiString LoadFailure() { return rtl::AnsiString::Share(gLoadFailure); }

}  // namespace monitor
