// The event loop: posted messages, input, timers, paints and the caret's blinking, on the thread that owns the
// windows. Each pass of ProcessMessages runs, in this order: the messages and input events queued before the pass
// (a message posted while one runs waits for the next pass), the timers that are due, WM_PAINT for every visible
// window whose update region is not empty (parents before children, back-most first), the caret's blink, and the
// presentation of what changed on the screen. Input is queued without a window: a key goes to the window that has
// the focus when it is taken from the queue, a mouse event to the window under the point (or to the one that
// captured the mouse) at that moment.
//
// Key messages pass through the key notifications first (CN_KEYDOWN and its kin, result non-zero: handled) and key
// downs that stand for a character then put WM_CHAR (WM_SYSCHAR with Alt) at the front of the queue.
//
// An exception that the handling of one queued message, input event, timer or paint lets out ends that handling
// only: the loop hands it to the application's exception handler (HandleException) and goes on with the next.
//
// Time comes from the loop's clock, the system tick count unless a test sets its own.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/ansistring.h"
#include "platform/ui/window.h"

namespace ui {

// Queues the message for the window; it runs in a later pass. Returns false when there is no such window.
bool PostMessage(HWND window, uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Sends the message through the key notifications when it is a key message, then to the window, as a pass does.
void DispatchMessage(HWND window, TMessage& message);

// Starts (or restarts with a new period) the window's timer `id`; WM_TIMER with WParam `id` arrives every `period`
// ms (at least 1) while the loop runs, one at a time however late the loop is. Returns `id`, 0 for no window.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t period);
bool KillTimer(HWND window, uintptr_t id);

// Milliseconds from the loop's clock, wrapping at 2^32.
uint32_t GetTickCount();
// A clock of the caller's (tests); null restores the system tick count.
void SetClock(std::function<uint32_t()> clock);

// Shows the screen somewhere and feeds outside input into the loop (the system's screen, systemscreen.h).
class TScreenPresenter {
 public:
  virtual ~TScreenPresenter() = default;
  // The screen area changed (screen coordinates); ComposeScreen gives its pixels.
  virtual void Present(const TRegion& changed) = 0;
  // Takes outside input, waiting up to `waitMs` for some; answers whether any came.
  virtual bool PumpInput(uint32_t waitMs) = 0;
};
// The presenter, or null for none (headless). The caller keeps it alive while set.
void SetPresenter(TScreenPresenter* presenter);
TScreenPresenter* GetPresenter();

// --- Exceptions that handlers let out ---
// What the application's exception handler learns of one: the platform's class name ("EConvertError"; "Exception"
// for exceptions that are not the platform's) and the message.
struct TLoopException {
  rtl::AnsiString className;
  rtl::AnsiString message;
};
using TExceptionHandler = std::function<void(const TLoopException& e)>;
// The program's handler, or null for the platform's own (ShowException). The handler runs on the loop's thread,
// inside the loop; what it lets out in turn is written to the standard error stream and dropped.
void SetExceptionHandler(TExceptionHandler handler);
// The platform's own report: one line on the standard error stream, "<className>: <message>".
void ShowException(const TLoopException& e);
// Called in a catch block: hands the exception being handled to the handler (or ShowException). EAbort, the silent
// abort, reaches nobody.
void HandleException();

// One pass; answers whether anything ran (a message, a timer, a paint or a blink).
bool ProcessMessages();
// Passes until one runs nothing (at most `maxPasses`).
void ProcessAllMessages(int maxPasses = 1000);
// Passes, waiting for input or the next timer when idle, until `done` answers true (true) or `timeoutMs` of the
// loop's clock pass (false).
bool RunUntil(const std::function<bool()>& done, uint32_t timeoutMs);

}  // namespace ui
