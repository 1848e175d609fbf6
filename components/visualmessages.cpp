// TVisualComponent: its message handlers, the routing of the library's messages to the form, SendToForm, and Alt
// number entry.
#include <algorithm>
#include <string_view>

#include "components/visualcomponent.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"

namespace components {

namespace {

// A routing in progress at the top of a chain: the message as it arrived, the component that routes it, whether
// MessageHook has already seen it (a loop came back to it), and the routing it interrupted. The innermost one is
// the remembered routing; they live on the stack of the routing calls, so that an error passing through restores
// the one before.
struct TRouting {
  TMessage message;
  const TVisualComponent* component;
  bool hookSaw;
  TRouting* outer;
};
constinit TRouting* gRouting = nullptr;

class TRoutingScope {
 public:
  TRoutingScope(TRouting& r) : r_(r) { gRouting = &r; }
  ~TRoutingScope() { gRouting = r_.outer; }
  TRoutingScope(const TRoutingScope&) = delete;
  TRoutingScope& operator=(const TRoutingScope&) = delete;

 private:
  TRouting& r_;
};

// The message comes back to a component that is routing it already: the routings in between are part of its loop.
// Marks them as seen by the hook when it is called here, and answers whether it is such a loop.
bool IsRoutingLoop(const TVisualComponent* component, const TMessage& m, bool& firstVisit) {
  for (TRouting* r = gRouting; r; r = r->outer) {
    if (r->component == component && r->message == m) {
      firstVisit = true;
      for (TRouting* s = gRouting; s != r->outer; s = s->outer) {
        if (s->message == m) {
          firstVisit = firstVisit && !s->hookSaw;
          s->hookSaw = true;
        }
      }
      return true;
    }
  }
  return false;
}

// The digits typed with Alt held, at most nine.
constexpr size_t kAltDigitsMax = 9;
constinit char gAltDigits[kAltDigitsMax] = {};
constinit size_t gAltDigitCount = 0;

// The digit of a top-row or numeric-pad key, or -1.
int DigitOfKey(WPARAM key) {
  if (key >= '0' && key <= '9') return static_cast<int>(key - '0');
  if (key >= ui::VK_NUMPAD0 && key <= ui::VK_NUMPAD9) return static_cast<int>(key - ui::VK_NUMPAD0);
  return -1;
}

}  // namespace

void ClearAltDigits() { gAltDigitCount = 0; }

LRESULT SendToForm(ui::TForm* form, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  if (!form) form = ui::ActiveForm();
  if (!form) return 0;
  if (msg == GM_OPERATION && OperationFilter.Assigned() && !OperationFilter(wParam, lParam)) return 0;
  // The target question is the form's to answer: an active control of this library would only route it back.
  ui::TControl* receiver = msg != GM_GETTARGET && form->ActiveControl() ? form->ActiveControl() : form;
  return receiver->Perform(msg, wParam, lParam);
}

void TVisualComponent::DeclareMessages(ui::MessageDeclarer<TVisualComponent>& m) {
  m.Handle<&TVisualComponent::WMPaint>(ui::WM_PAINT);
  m.Handle<&TVisualComponent::WMLButtonDown>(ui::WM_LBUTTONDOWN);
  m.Handle<&TVisualComponent::WMLButtonUp>(ui::WM_LBUTTONUP);
  m.Handle<&TVisualComponent::WMMouseMove>(ui::WM_MOUSEMOVE);
  m.Handle<&TVisualComponent::WMMouseLeave>(ui::WM_MOUSELEAVE);
  m.Handle<&TVisualComponent::CMShowingChanged>(ui::CM_SHOWINGCHANGED);
  m.Handle<&TVisualComponent::CMEnabledChanged>(ui::CM_ENABLEDCHANGED);
  m.Handle<&TVisualComponent::WMKeyDown>(ui::WM_KEYDOWN);
  m.Handle<&TVisualComponent::CNSysKeyDown>(ui::CN_SYSKEYDOWN);
  m.Handle<&TVisualComponent::WMSysKeyUp>(ui::WM_SYSKEYUP);
  m.Handle<&TVisualComponent::WMKeyUp>(ui::WM_KEYUP);
  m.Handle<&TVisualComponent::CMEnter>(ui::CM_ENTER);
  m.Handle<&TVisualComponent::CMExit>(ui::CM_EXIT);
}

void TVisualComponent::WMPaint(TMessage& m) {
  paintRects_ = ui::GetPaintRects(Handle());
  try {
    ui::InheritedMessage<TVisualComponent>(this, m);
  } catch (...) {
    paintRects_.clear();
    throw;
  }
  paintRects_.clear();
}

void TVisualComponent::WMLButtonDown(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  TVisualComponent* target = this;
  if (MouseDownHook.Assigned()) MouseDownHook(target, m);
  if (target) target->MousePressed(ui::MouseX(m.LParam), ui::MouseY(m.LParam));
}

void TVisualComponent::WMLButtonUp(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  MouseLifted(ui::MouseX(m.LParam), ui::MouseY(m.LParam));
}

void TVisualComponent::WMMouseMove(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  MouseMoved(ui::MouseX(m.LParam), ui::MouseY(m.LParam));
}

void TVisualComponent::WMMouseLeave(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  MouseLeft(0, 0);
}

void TVisualComponent::CMShowingChanged(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  Perform(GM_SHOWCHANGED, Showing() ? 1 : 0, m.LParam);
}

void TVisualComponent::CMEnabledChanged(TMessage& m) {
  if (!ui::GetParentForm(this)) return;
  ui::InheritedMessage<TVisualComponent>(this, m);
  if (HandleAllocated()) {
    TRect client = ClientRect();
    ui::InvalidateRect(Handle(), &client, true);
  }
}

void TVisualComponent::WMKeyDown(TMessage& m) {
  if (Parent() && Parent()->HandleAllocated()) {
    ui::SendMessage(Parent()->Handle(), m);
  } else {
    ui::InheritedMessage<TVisualComponent>(this, m);
  }
}

void TVisualComponent::CNSysKeyDown(TMessage& m) {
  if (!ui::KeyAltDown(m.LParam)) {
    ui::InheritedMessage<TVisualComponent>(this, m);
    return;
  }
  const WPARAM key = m.WParam;
  if (int digit = DigitOfKey(key); digit >= 0) {
    if (gAltDigitCount < kAltDigitsMax) gAltDigits[gAltDigitCount++] = static_cast<char>('0' + digit);
    m.Result = 1;
    return;
  }
  if ((key >= 8 && key <= 13) || (key >= 27 && key <= 135)) {
    if (Perform(ui::CN_KEYDOWN, key, m.LParam) != 0) {
      m.Result = 1;
    } else {
      ui::InheritedMessage<TVisualComponent>(this, m);
    }
  }
}

void TVisualComponent::WMSysKeyUp(TMessage& m) {
  if (m.WParam == ui::VK_MENU && DeliverAltDigits()) return;
  if (ui::KeyAltDown(m.LParam) && DigitOfKey(m.WParam) >= 0) return;  // the digit went into the buffer
  ui::InheritedMessage<TVisualComponent>(this, m);
}

void TVisualComponent::WMKeyUp(TMessage& m) {
  if (m.WParam == ui::VK_MENU && DeliverAltDigits()) return;
  ui::InheritedMessage<TVisualComponent>(this, m);
}

bool TVisualComponent::DeliverAltDigits() {
  if (gAltDigitCount == 0) return false;
  int32_t number = 0;
  for (size_t i = 0; i < gAltDigitCount; ++i) number = number * 10 + (gAltDigits[i] - '0');
  gAltDigitCount = 0;
  Perform(GM_ALTCODE, 0, number);
  return true;
}

void TVisualComponent::CMEnter(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  Perform(GM_FOCUSCHANGED, 1);
}

void TVisualComponent::CMExit(TMessage& m) {
  ui::InheritedMessage<TVisualComponent>(this, m);
  Perform(GM_FOCUSCHANGED, 0);
}

void TVisualComponent::DefaultHandler(TMessage& m) {
  if (IsRoutedMessage(m.Msg) && !routingHeld_) {
    Route(m);
  } else {
    TCustomControl::DefaultHandler(m);
  }
}

void TVisualComponent::Route(TMessage& m) {
  if (auto* parent = classes::As<TVisualComponent>(Parent())) {
    parent->Dispatch(m);
    return;
  }
  // The top of the chain. A message that comes back to a component routing it already, or that is answered, goes
  // no further: only the hook may see it, once.
  bool firstVisit = false;
  if (IsRoutingLoop(this, m, firstVisit) || m.Result != 0) {
    if (m.Result == 0 && firstVisit && MessageHook.Assigned()) MessageHook(m);
    return;
  }
  TRouting routing{m, this, false, gRouting};
  TRoutingScope scope(routing);
  if (m.Msg != GM_GETTARGET) {
    LRESULT target = SendToForm(ui::GetParentForm(this), GM_GETTARGET, reinterpret_cast<WPARAM>(&m), 0);
    if (target != 0) m.Result = ui::SendMessage(static_cast<ui::HWND>(target), m.Msg, m.WParam, m.LParam);
  }
  if (m.Result == 0 && m.Msg == ui::CN_KEYDOWN && !ui::KeyAltDown(m.LParam)) {
    WPARAM move = 0;
    if (m.WParam == ui::VK_LEFT || m.WParam == ui::VK_UP) move = ui::VK_UP;
    if (m.WParam == ui::VK_RIGHT || m.WParam == ui::VK_DOWN) move = ui::VK_TAB;
    ui::TForm* active = ui::ActiveForm();
    if (move && active && active->HandleAllocated())
      m.Result = ui::SendMessage(active->Handle(), ui::CN_KEYDOWN, move, m.LParam);
  }
  if (m.Result == 0 && !routing.hookSaw && MessageHook.Assigned()) MessageHook(m);
}

}  // namespace components
