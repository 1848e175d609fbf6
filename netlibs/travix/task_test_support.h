// Test helpers: run C++ closures through the library's plain C procedure types.
#pragma once

#include <cstdint>
#include <functional>

#include "travix32.h"

namespace travix::test {

using Closure = std::function<void()>;

// Bounds waits that a signal or a task must end early.
constexpr int32_t kLongWaitMs = 60000;

// A task body that runs the closure whose address is the task's data word.
inline void RunClosureTask() {
  TxSignalRec rec{};
  ReGetSignal(&rec);
  (*reinterpret_cast<Closure*>(rec.TaskData))();
}

// Starts a task running fn; fn must outlive the task.
inline int32_t StartClosure(Closure& fn) {
  return NewTask(&RunClosureTask, 32764, 1, nullptr, reinterpret_cast<intptr_t>(&fn), 0);
}

// A synchronised procedure that runs the closure at data.
inline void RunClosureProc(intptr_t data) { (*reinterpret_cast<Closure*>(data))(); }

inline intptr_t AsData(Closure& fn) { return reinterpret_cast<intptr_t>(&fn); }

}  // namespace travix::test
