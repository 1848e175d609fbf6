// The component library's own window messages. They carry focus changes, typed characters, numbers typed with Alt,
// operations and trade objects (objects offered between components) up the parent chain to the form; the routed
// ones (IsRoutedMessage) take that path when no component handles them (visualcomponent.h).
#pragma once

#include <cstdint>

#include "platform/ui/messages.h"

namespace components {

inline constexpr uint32_t GM_BASE = ui::WM_USER + 10000;
// WParam 1: the component got the focus, 0: it lost it. Sent by a component to itself; not routed.
inline constexpr uint32_t GM_FOCUSCHANGED = GM_BASE + 0x01;
// LParam: one character to type into an editor.
inline constexpr uint32_t GM_INPUTCHAR = GM_BASE + 0x07;
// LParam: a number typed on the digit keys with Alt held.
inline constexpr uint32_t GM_ALTCODE = GM_BASE + 0x0A;
// WParam: an operation id, LParam its parameter; the handler puts its answer in the result.
inline constexpr uint32_t GM_OPERATION = GM_BASE + 0x0B;
// WParam 1: the component is showing now, 0: it is not.
inline constexpr uint32_t GM_SHOWCHANGED = GM_BASE + 0x0C;
// WParam: a rtl::ShortString* (the object's parameter), LParam: the object (classes::TObject*). Result 1: taken.
inline constexpr uint32_t GM_TRADEOBJECT = GM_BASE + 0x0D;
// Asked of a form: WParam a ui::TMessage* (the message to deliver). The answer is the window that should receive
// it, or 0 for nobody.
inline constexpr uint32_t GM_GETTARGET = GM_BASE + 0x11;
// The routed messages lie strictly between these two numbers.
inline constexpr uint32_t GM_ROUTED_FIRST = GM_FOCUSCHANGED;
inline constexpr uint32_t GM_ROUTED_END = GM_BASE + 0x32;

// The library's messages above GM_FOCUSCHANGED and below GM_ROUTED_END, and the key-down notification.
constexpr bool IsRoutedMessage(uint32_t msg) {
  return (msg > GM_ROUTED_FIRST && msg < GM_ROUTED_END) || msg == ui::CN_KEYDOWN;
}

}  // namespace components
