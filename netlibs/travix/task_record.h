// TaskRecord: what the registry keeps per task. All fields are guarded by the registry's mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>

#include "travix32.h"

namespace travix {

struct QueuedSignal {
  int32_t sender;  // the sender's task handle, 0 when the sender was no task
  int32_t code;
  intptr_t data;
};

// Shared between a blocked SynchronizeProc caller and the queue entry of its procedure.
struct SynchroOutcome {
  enum class State { pending, ran, dropped };
  State state = State::pending;
};

struct QueuedSynchro {
  TxSynchroProc proc;
  intptr_t data;
  std::shared_ptr<SynchroOutcome> outcome;  // null when nobody waits for it
};

struct TaskRecord {
  TaskRecord(int32_t handle, bool pooled, intptr_t startData) : handle(handle), pooled(pooled), startData(startData) {}

  const int32_t handle;
  const bool pooled;         // started by NewTask, as opposed to an adopted thread
  const intptr_t startData;  // the data word handed to NewTask; 0 for adopted threads
  std::thread::id owner;     // the thread that is this task; unset until a pool task's procedure starts
  bool closed = false;       // the task has ended; its handle names no task any more
  std::deque<QueuedSignal> signals;
  std::deque<QueuedSynchro> synchros;
  bool sleeping = false;  // the task's thread waits on signalArrived
  std::condition_variable signalArrived;  // also notified when the task is closed or termination starts
};

}  // namespace travix
