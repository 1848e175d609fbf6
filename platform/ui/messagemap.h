// Message handler tables: each class declares once, beside it, which of its member functions handles which message
// number, the way it declares its published properties. A class's table holds its parent's entries and its own,
// its own replacing the parent's for the same number; dispatch looks the number up in the object's class table and
// falls back to the object's default handler.
//
//   class TPanel : public TCustomControl {
//     ORB_CLASS(TPanel, TCustomControl)
//     ORB_MESSAGES(TPanel)
//     void WMPaint(TMessage& m);
//   };
//   void TPanel::DeclareMessages(MessageDeclarer<TPanel>& m) { m.Handle<&TPanel::WMPaint>(WM_PAINT); }
//   void TPanel::WMPaint(TMessage& m) { ...; InheritedMessage<TPanel>(this, m); }
//
// InheritedMessage runs what the parent class does with the message: its handler, or the default handler when no
// ancestor has one. Tables are built on first use (thread-safe) and live until the library's unload step frees them.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/classes/object.h"
#include "platform/ui/messages.h"

namespace ui {

using MessageThunk = void (*)(classes::TObject* self, TMessage& message);

class MessageMap {
 public:
  // The handler of the number, or null.
  MessageThunk Find(uint32_t msg) const;
  void Set(uint32_t msg, MessageThunk thunk);
  size_t Count() const { return entries_.size(); }

 private:
  std::vector<std::pair<uint32_t, MessageThunk>> entries_;  // sorted by number
};

// What a class's DeclareMessages receives.
template <class C>
class MessageDeclarer {
 public:
  explicit MessageDeclarer(MessageMap& map) : map_(map) {}

  // Member function M of C (or of an ancestor) handles `msg`.
  template <auto M>
  void Handle(uint32_t msg) {
    map_.Set(msg, &Thunk<M>);
  }

 private:
  template <auto M>
  static void Thunk(classes::TObject* self, TMessage& message) {
    (static_cast<C*>(self)->*M)(message);
  }
  MessageMap& map_;
};

namespace detail {
template <class C>
constexpr bool DeclaresOwnMessages() {
  if constexpr (requires { &C::DeclareMessages; }) {
    return std::is_same_v<decltype(&C::DeclareMessages), void (*)(MessageDeclarer<C>&)>;
  } else {
    return false;
  }
}

// Runs a class's DeclareMessages on a table.
using DeclareFn = void (*)(MessageMap& map);
// The table of a class whose slot is still empty: built once (a copy of `inherited`, or an empty table, then
// `declare`), kept with the slot and published in it.
const MessageMap& BuildMessageMap(std::atomic<const MessageMap*>& slot, const MessageMap* inherited,
                                  DeclareFn declare);
}  // namespace detail

// The handler table of class C: the root of a family (C::MessageRoot) starts empty, every other class with a copy
// of its parent's.
template <class C>
const MessageMap& MessageMapOf() {
  // Constant-initialised: no exit handler destroys it; ReleaseMessageMaps empties it.
  static constinit std::atomic<const MessageMap*> slot{nullptr};
  if (const MessageMap* built = slot.load(std::memory_order_acquire)) return *built;
  const MessageMap* inherited = nullptr;
  if constexpr (!std::is_same_v<C, typename C::MessageRoot>) inherited = &MessageMapOf<typename C::Inherited>();
  detail::DeclareFn declare = nullptr;
  if constexpr (detail::DeclaresOwnMessages<C>()) {
    declare = [](MessageMap& m) {
      MessageDeclarer<C> declarer(m);
      C::DeclareMessages(declarer);
    };
  }
  return detail::BuildMessageMap(slot, inherited, declare);
}

// Frees every table built so far; each class builds its table again on its next use. Only while no window is
// dispatching: the window platform's unload step (ReleaseWindowPlatform, form.h).
void ReleaseMessageMaps();

// What C's parent class does with the message, for `self` of class C or below.
template <class C>
void InheritedMessage(C* self, TMessage& message) {
  if constexpr (std::is_same_v<C, typename C::MessageRoot>) {
    self->DefaultHandler(message);
  } else {
    if (MessageThunk t = MessageMapOf<typename C::Inherited>().Find(message.Msg)) {
      t(self, message);
    } else {
      self->DefaultHandler(message);
    }
  }
}

}  // namespace ui

// Second line of the body of a class that declares message handlers: declares its DeclareMessages (defined beside
// the class) and answers its table for dispatch.
#define ORB_MESSAGES(Self)                                                                             \
 public:                                                                                               \
  static void DeclareMessages(::ui::MessageDeclarer<Self>& m);                                         \
  const ::ui::MessageMap& Messages() const override { return ::ui::MessageMapOf<Self>(); }            \
                                                                                                       \
 private:
