// The C boundary: every exported function turns a C++ failure into its failure value.
#include "travix32.h"

#include <string>

#include "library_hooks.h"
#include "task_registry.h"

using travix::TaskRegistry;

namespace {

constexpr std::size_t kMaxThreadNameLength = 15;  // the platform's limit, without the terminating zero

// The pool thread's name for a task: the short text's leading characters, up to a zero byte.
std::string ThreadNameFor(const unsigned char* shortName) {
  // The first byte holds the text's length and the characters start at index 1. A length byte of
  // 20 still gives 15 characters; a null pointer, a length of 0 or a leading zero byte leaves the
  // name empty.
  std::string name;
  if (shortName) {
    const std::size_t length = shortName[0];
    for (std::size_t i = 1; i <= length && name.size() < kMaxThreadNameLength && shortName[i] != 0; ++i)
      name.push_back(static_cast<char>(shortName[i]));
  }
  // unload_test.cpp counts pool threads by this fallback name, so the two must change together.
  return name.empty() ? std::string("travix") : name;
}

}  // namespace

void travix::OnLibraryLoad() {
  try {
    // The scope ends with the try block, so it spans nothing but its own construction and
    // destruction.
    TaskRegistry::InitFinalScope scope(TaskRegistry::Instance());
  } catch (...) {
  }
}

void travix::BeforeFork() { TaskRegistry::Instance().BeforeFork(); }
void travix::AfterForkInParent() { TaskRegistry::Instance().AfterForkInParent(); }
void travix::AfterForkInChild() { TaskRegistry::Instance().AfterForkInChild(); }

// Stops every pool thread so that none runs in this library's code once it is unmapped.
void travix::OnLibraryUnload() {
  try {
    TaskRegistry::Instance().Unload();
  } catch (...) {
  }
}

extern "C" {

int32_t GetTaskHandle(void) {
  try {
    // Handles count from 1 in every load, so the failure value -1 cannot be taken for one.
    return TaskRegistry::Instance().CurrentHandle();
  } catch (...) {
    return -1;
  }
}

int32_t SendSignal(int32_t target, int32_t code, intptr_t data, int32_t /*reserved1*/, int32_t /*reserved2*/) {
  try {
    // A 0 stands for a false result as well as for an exception; the caller cannot tell the two
    // apart.
    return TaskRegistry::Instance().Send(target, code, data) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t GetSignalWithTimeOut(TxSignalRec* rec, int32_t timeoutMs) {
  // Receive gets the record by reference, so null must be turned away before the dereference
  // below.
  if (!rec) return 0;
  try {
    return TaskRegistry::Instance().Receive(*rec, timeoutMs) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t NewTask(TxTaskProc proc, int32_t /*stackSize*/, int32_t /*flag*/, const unsigned char* shortName,
                intptr_t data, int32_t /*reserved*/) {
  try {
    // The name is built inside the try too, since the string may have to allocate: a failure there
    // gives -1 instead of an exception crossing into C.
    return TaskRegistry::Instance().Start(proc, data, ThreadNameFor(shortName));
  } catch (...) {
    return -1;
  }
}

// With no return value to carry it, a failure is reported as a record of zeros.
void ReGetSignal(TxSignalRec* rec) {
  if (!rec) return;
  try {
    TaskRegistry::Instance().DescribeCaller(*rec);
  } catch (...) {
    *rec = TxSignalRec{0, 0, 0, 0};
  }
}

int32_t QueueSynchroProc(int32_t target, TxSynchroProc proc, intptr_t data) {
  try {
    return TaskRegistry::Instance().Queue(target, proc, data) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t SynchronizeProc(int32_t target, TxSynchroProc proc, intptr_t data) {
  try {
    return TaskRegistry::Instance().Synchronize(target, proc, data) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void ExecuteSynchroProcs(void) {
  try {
    // An exception that leaves ExecuteQueued ends here unreported, for the function has no failure
    // value.
    TaskRegistry::Instance().ExecuteQueued();
  } catch (...) {
  }
}

int32_t WaitForTask(int32_t handle, int32_t timeoutMs) {
  try {
    return TaskRegistry::Instance().WaitEnd(handle, timeoutMs) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void TerminateAll(void) {
  try {
    TaskRegistry::Instance().TerminateAll();
  } catch (...) {
  }
}

int32_t GetNoSwitchMode(void) {
  try {
    return TaskRegistry::Instance().NoSwitchMode() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void SetNoSwitchMode(int32_t on) {
  try {
    // Any nonzero value turns the mode on, so -5 acts as 1 does.
    TaskRegistry::Instance().SetNoSwitchMode(on != 0);
  } catch (...) {
  }
}

int32_t IsInitializeFinalize(void) {
  try {
    return TaskRegistry::Instance().InitializingOrFinalizing() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
