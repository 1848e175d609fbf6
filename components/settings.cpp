/*
 * Defines the library-wide settings and hooks, initialised at compile time so that other files'
 * static initialisers already find these values.
 */
#include "components/settings.h"

#include "platform/ui/eventloop.h"

namespace components {

constinit TColor DefHintColor = gfx::clGray;
constinit TColor DefBorderColor = gfx::clGray;
constinit TColor DefPanelColor = gfx::clSilver;
constinit bool GradStyleOverride = false;
constinit TPanelStyle GradStyleSubstitute = ps3d;
constinit bool FlatPanels = false;
constinit TPanelStyle DefButtonPanelStyle = ps3d;

constinit TMessageHook MessageHook;
constinit TMouseDownHook MouseDownHook;
constinit TOperationFilter OperationFilter;

constinit uint32_t LastActivityTick = 0;

void MarkActivity() {
  uint32_t now = ui::GetTickCount();
  // 0xFFFFFFFF is the tick just before 0 in wrapping arithmetic, so an unsigned difference is only
  // 1 too large.
  LastActivityTick = now == 0 ? 0xFFFFFFFF : now;
}

}  // namespace components
