// TaskRegistry: the process-wide set of tasks, their signal and synchronised-procedure queues, and the pool that
// runs started tasks. Thread-safe; one mutex guards every task record.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "task_record.h"
#include "thread_pool.h"
#include "travix32.h"

namespace travix {

class TaskRegistry {
 public:
  // The one registry of the loaded library. It lives in static storage and is never destroyed, so threads that
  // outlive the library's unload hook at process exit still find it intact; when the library is unmapped instead,
  // Unload has left it holding no heap memory.
  static TaskRegistry& Instance();

  // The unload hook: ends every task, stops the pool, releases the registry's memory and stops watching for the
  // end of adopted threads (their end would otherwise call into unmapped code).
  void Unload();

  // Around fork: the registry and the pool are held across it. The child keeps only what its one thread is: every
  // other task (adopted threads and pool tasks) is gone, with what was queued for it, and no termination runs.
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

  // The operations behind the C functions of the same purpose; see travix32.h for their contracts.
  // They may throw (std::bad_alloc, std::system_error); the C layer turns that into failure values.
  int32_t CurrentHandle();
  bool Send(int32_t target, int32_t code, intptr_t data);
  bool Receive(TxSignalRec& rec, int32_t timeoutMs);
  int32_t Start(TxTaskProc proc, intptr_t data, std::string threadName);
  void DescribeCaller(TxSignalRec& rec);
  bool Queue(int32_t target, TxSynchroProc proc, intptr_t data);
  bool Synchronize(int32_t target, TxSynchroProc proc, intptr_t data);
  void ExecuteQueued();
  bool WaitEnd(int32_t handle, int32_t timeoutMs);
  void TerminateAll();

  bool NoSwitchMode() const { return noSwitch_.load(); }
  void SetNoSwitchMode(bool on) { noSwitch_.store(on); }

  bool InitializingOrFinalizing() const { return initFinal_.load() > 0; }
  // Marks a load hook, unload hook or termination for as long as it lives.
  class InitFinalScope {
   public:
    explicit InitFinalScope(TaskRegistry& r) : r_(r) { ++r_.initFinal_; }
    ~InitFinalScope() { --r_.initFinal_; }
    InitFinalScope(const InitFinalScope&) = delete;
    InitFinalScope& operator=(const InitFinalScope&) = delete;

   private:
    TaskRegistry& r_;
  };

 private:
  using Lock = std::unique_lock<std::mutex>;

  TaskRegistry();
  // Runs when an adopted thread ends; value holds its task handle.
  static void AdoptedThreadEnded(void* value);

  // The caller's live task, adopting the thread when it has none; with mu_ held.
  std::shared_ptr<TaskRecord> CallerTask();
  // The caller's live task, or null; with mu_ held.
  std::shared_ptr<TaskRecord> CallerTaskIfAny() const;
  // The live task named by handle, or null; with mu_ held.
  std::shared_ptr<TaskRecord> Find(int32_t handle) const;
  int32_t NextFreeHandle();
  // Drops what is queued for the task and wakes its waiters; with mu_ held.
  void DropQueues(TaskRecord& task);
  // Ends the task: removes its handle, drops its queues, wakes everyone waiting for it; with mu_ held.
  void Close(const std::shared_ptr<TaskRecord>& task);
  // The tail of every pool task, run on its pool thread once that thread is idle again.
  void PoolTaskEnded(const std::shared_ptr<TaskRecord>& task);

  std::mutex mu_;
  std::condition_variable changed_;  // a task ended, a synchronised procedure ran or was dropped, termination ended
  std::unordered_map<int32_t, std::shared_ptr<TaskRecord>> tasks_;
  int32_t nextHandle_ = 1;
  int runningPoolTasks_ = 0;  // started by NewTask and not yet ended
  bool terminating_ = false;
  ThreadPool pool_;
  pthread_key_t threadEndKey_{};  // its value on an adopted thread: the thread's handle, to close at thread end
  bool watchingThreadEnds_ = false;
  std::atomic<size_t> queuedSynchros_{0};  // over every task; changed with mu_ held, read without it
  std::atomic<bool> noSwitch_{false};
  std::atomic<int> initFinal_{0};
};

}  // namespace travix
