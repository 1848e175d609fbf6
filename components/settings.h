// The component library's settings and hooks: library-wide variables with their starting values. Nothing in the
// library changes them after start; the host may. The hooks stay unassigned unless the host assigns them.
//
// Like the rest of the library, they belong to the thread that owns the windows and are not locked.
#pragma once

#include <cstdint>

#include "components/colors.h"
#include "components/comptypes.h"
#include "platform/classes/typeinfo.h"
#include "platform/ui/messages.h"

namespace components {

class TVisualComponent;

// Text colour of a label that shows its hint (clGray).
extern TColor DefHintColor;
// BorderColor of a new panel (clGray).
extern TColor DefBorderColor;
// Color of a new panel (clSilver).
extern TColor DefPanelColor;
// When true, the gradient panel styles are replaced by GradStyleSubstitute (false; the substitute ps3d).
extern bool GradStyleOverride;
extern TPanelStyle GradStyleSubstitute;
// When true, every panel style but psNormal and psButtonPressed becomes psNormal, and buttons paint flat (false).
extern bool FlatPanels;
// Panel style of a new button (ps3d).
extern TPanelStyle DefButtonPanelStyle;

// The last receiver of a routed message that nobody handled.
using TMessageHook = classes::TEvent<void(ui::TMessage& message)>;
extern TMessageHook MessageHook;
// Sees every left-button press first and may replace the component that takes it (null: nobody does).
using TMouseDownHook = classes::TEvent<void(TVisualComponent*& target, ui::TMessage& message)>;
extern TMouseDownHook MouseDownHook;
// Asked before an operation message is sent to a form; false vetoes it.
using TOperationFilter = classes::TEvent<bool(ui::WPARAM wParam, ui::LPARAM lParam)>;
extern TOperationFilter OperationFilter;

// The tick count (ui::GetTickCount) of the last key press or click; 0 until then, never 0 afterwards.
extern uint32_t LastActivityTick;
// Records activity now (a tick of 0 is stored as 0xFFFFFFFF).
void MarkActivity();

}  // namespace components
