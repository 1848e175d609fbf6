/*
 * Drives the window layer from the shared State(). One pass of ProcessMessages runs queued
 * messages, then due timers, painting and the caret blink, and last hands the changed screen area
 * to the presenter. Queued messages, timer messages and paints run under Guarded, so an exception
 * from one goes to HandleException and the pass continues. RunUntil repeats passes and waits
 * between them when the queue is empty. Times are 32-bit milliseconds from detail::Now.
 */
#include "platform/ui/eventloop.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/rtl/exception.h"
#include "platform/sys/system.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "platform/ui/windowstate.h"

namespace ui {

using detail::Find;
using detail::State;

namespace detail {
uint32_t Now() {
  auto& clock = State().clock;
  return clock ? clock() : sys::GetTickCount();
}
}  // namespace detail

namespace {

bool IsKeyMessage(uint32_t msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSCHAR; }

// The signed difference survives the counter's wrap: with now 5 and due 0xFFFFFFFB it is 10, so
// the time has come. It holds while the two are less than 2^31 ms apart.
bool Due(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

// Runs one unit of the loop's work; an exception it lets out goes to the exception handler.
template <class F>
void Guarded(F&& work) {
  try {
    work();
  } catch (...) {
    HandleException();
  }
}

// WM_PAINT for the window and then its children, back-most first.
bool PaintTree(HWND window) {
  bool ran = false;
  const detail::TWindow* w = Find(window);
  // A window that isn't shown ends the walk for its whole subtree.
  if (!w || !w->shown) return false;
  if (!w->update.IsEmpty()) {
    Guarded([&] { UpdateWindow(window); });
    ran = true;
  }
  // The recursive call stands first in the || so that it runs even when ran is already true. The
  // pointer w isn't used after the paint, which may run code that changes the windows.
  for (HWND child : GetChildren(window)) ran = PaintTree(child) || ran;
  return ran;
}

bool RunTimers() {
  auto& s = State();
  bool ran = false;
  uint32_t now = detail::Now();
  // A timer may start or stop timers while it runs: walk a copy and look each one up again.
  std::vector<detail::TTimer> due;
  for (auto& t : s.timers) {
    if (!Due(now, t.due)) continue;
    // Counting from the old due time keeps the rhythm, and ticks missed by more than a period are
    // dropped. With due 100 and period 50, a pass at 120 sets 150, while one at 170 finds 150
    // already past and sets 220.
    uint32_t next = t.due + t.period;
    t.due = Due(now, next) ? now + t.period : next;
    due.push_back(t);
  }
  for (const auto& t : due) {
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const detail::TTimer& x) { return x.window == t.window && x.id == t.id; });
    if (it == s.timers.end()) continue;
    Guarded([&] { SendMessage(t.window, WM_TIMER, t.id); });
    ran = true;
  }
  return ran;
}

// The ms until the next timer or blink is due, at most `cap`.
uint32_t IdleTime(uint32_t cap) {
  auto& s = State();
  uint32_t now = detail::Now();
  uint32_t wait = cap;
  // A past due time must count as 0, since the unsigned t.due - now would wrap to a huge wait.
  for (const auto& t : s.timers) wait = std::min(wait, Due(now, t.due) ? 0u : t.due - now);
  if (s.caret.window && s.caret.hideCount == 0)
    wait = std::min(wait, Due(now, s.caret.nextToggle) ? 0u : s.caret.nextToggle - now);
  return wait;
}

}  // namespace

bool PostMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(window)) return false;
  detail::TPosted p;
  p.window = window;
  p.message = {msg, wParam, lParam, 0};
  State().queue.push_back(p);
  return true;
}

void DispatchMessage(HWND window, TMessage& message) {
  if (!IsKeyMessage(message.Msg)) {
    SendMessage(window, message);
    return;
  }
  // The window first gets the key as a CN_ notification; a nonzero result there means the key is
  // taken, and neither the key message nor a character follows.
  TMessage notify{CN_BASE + message.Msg, message.WParam, message.LParam, 0};
  SendMessage(window, notify);
  if (notify.Result != 0) {
    message.Result = notify.Result;
    return;
  }
  SendMessage(window, message);
  if (message.Msg != WM_KEYDOWN && message.Msg != WM_SYSKEYDOWN) return;
  char c = KeyToChar(static_cast<uint8_t>(message.WParam));
  // The key's handlers may have destroyed the window, so it is looked up again.
  if (c == 0 || !Find(window)) return;
  detail::TPosted p;
  p.window = window;
  uint32_t charMsg = message.Msg == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The cast to uint8_t keeps a character above 127 from being sign-extended where char is signed.
  p.message = {charMsg, static_cast<uint8_t>(c), message.LParam, 0};
  // Goes to the front so that the character comes before input already waiting, such as the
  // release of the same key.
  State().queue.push_front(p);
}

uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t period) {
  if (!Find(window)) return 0;
  // A period of 0 would leave the timer due on every pass.
  period = std::max<uint32_t>(period, 1);
  auto& timers = State().timers;
  uint32_t due = detail::Now() + period;
  for (auto& t : timers) {
    if (t.window == window && t.id == id) {
      t.period = period;
      t.due = due;
      return id;
    }
  }
  timers.push_back({window, id, period, due});
  return id;
}

bool KillTimer(HWND window, uintptr_t id) {
  auto& timers = State().timers;
  auto it = std::remove_if(timers.begin(), timers.end(),
                           [&](const detail::TTimer& t) { return t.window == window && t.id == id; });
  bool found = it != timers.end();
  timers.erase(it, timers.end());
  return found;
}

uint32_t GetTickCount() { return detail::Now(); }
void SetClock(std::function<uint32_t()> clock) { State().clock = std::move(clock); }

void SetPresenter(TScreenPresenter* presenter) {
  State().presenter = presenter;
  // A new presenter has seen nothing yet, so the whole screen counts as changed.
  if (presenter) State().dirty.Add(ScreenRect());
  if (!presenter) {
    State().dirty.Clear();
    State().dirtyPending.clear();
  }
}
TScreenPresenter* GetPresenter() { return State().presenter; }

namespace {
// The exception being handled, as the handler learns of it; false for the silent abort.
bool Describe(TLoopException& e) {
  try {
    // Rethrows the exception in flight to sort it by type, so this may be called only while one is
    // being handled. Clauses are tried in order, which is why EAbort comes before the general
    // ones.
    throw;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (const rtl::Exception& x) {
    e = {x.ClassName(), x.Message()};
  } catch (const std::exception& x) {
    e = {"Exception", x.what()};
  } catch (...) {
    e = {"Exception", "Unknown exception"};
  }
  return true;
}
}  // namespace

void SetExceptionHandler(TExceptionHandler handler) { State().exceptionHandler = std::move(handler); }

void ShowException(const TLoopException& e) {
  std::fprintf(stderr, "%s: %s\n", e.className.c_str(), e.message.c_str());
  std::fflush(stderr);
}

void HandleException() {
  TLoopException e;
  try {
    if (!Describe(e)) return;
  } catch (...) {
    return;  // describing it failed (no memory): nothing more can be said
  }
  try {
    if (const TExceptionHandler& handler = State().exceptionHandler) {
      handler(e);
    } else {
      ShowException(e);
    }
  } catch (...) {
    TLoopException again;
    // An exception from the handler itself goes straight to stderr, not back to the handler, which
    // could fail again without end.
    if (Describe(again)) ShowException(again);
  }
}

bool ProcessMessages() {
  auto& s = State();
  bool ran = false;
  // The count is fixed at the start, so handlers that keep posting can't hold off timers and
  // painting. A message pushed to the front meanwhile uses one of these turns and leaves the last
  // entry for the next pass.
  for (size_t n = s.queue.size(); n > 0 && !s.queue.empty(); --n) {
    detail::TPosted entry = s.queue.front();
    // Taken off before it runs, because its handler may change the queue or run a nested pass.
    s.queue.pop_front();
    Guarded([&] { detail::RunQueued(entry); });
    ran = true;
  }
  ran = RunTimers() || ran;
  for (HWND top : GetTopLevelWindows()) ran = PaintTree(top) || ran;
  ran = detail::BlinkCaret() || ran;
  if (s.presenter && (!s.dirty.IsEmpty() || !s.dirtyPending.empty())) {
    TRegion changed = detail::TakeDirty();
    if (!changed.IsEmpty()) s.presenter->Present(changed);
  }
  return ran;
}

void ProcessAllMessages(int maxPasses) {
  // The limit ends the loop when each pass makes work for the next.
  for (int i = 0; i < maxPasses && ProcessMessages(); ++i) {
  }
}

bool RunUntil(const std::function<bool()>& done, uint32_t timeoutMs) {
  uint32_t start = detail::Now();
  for (;;) {
    ProcessMessages();
    if (done()) return true;
    // Unsigned subtraction stays right across the clock's wrap. The test comes after a pass, so
    // even a timeout of 0 runs one and asks done once.
    uint32_t elapsed = detail::Now() - start;
    if (elapsed >= timeoutMs) return false;
    if (!State().queue.empty()) continue;
    // Waits at most 20 ms, so done is asked again soon even when no timer is near.
    uint32_t wait = IdleTime(std::min<uint32_t>(timeoutMs - elapsed, 20));
    if (State().presenter) {
      State().presenter->PumpInput(wait);
    } else if (wait > 0) {
      sys::Sleep(wait);
    }
  }
}

}  // namespace ui
