#include "task_registry.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "platform/sys/spin_wait.h"
#include "system.h"

namespace travix {

using sys::LockSoon;
using sys::SpinUntil;

namespace {

constexpr std::size_t kMaxQueuedSignals = 65536;  // per task; bounds what an unread queue can hold

// What the calling thread is to the registry. Trivially destructible on purpose: a thread-local destructor would
// keep the library from being unloaded while any thread that touched it lives. The end of an adopted thread is
// watched through a thread-specific key instead.
struct ThreadBinding {
  int32_t handle = 0;       // the caller's task handle (possibly ended since), or 0
  bool inPoolTask = false;  // from the start of a pool task's procedure until its end is recorded
  // While a pool task's procedure runs, its record stays live (a termination waits for the procedure to return),
  // unless the procedure itself runs TerminateAll: until then the task's own description needs no lookup.
  bool ownRecordLive = false;
  intptr_t startData = 0;  // the pool task's data word, while ownRecordLive
};

thread_local ThreadBinding tlsBinding;

// The name this library last gave the calling pool thread; renaming costs a system call, so it is done only when
// the name changes.
thread_local char tlsThreadName[16];

void RunGuarded(TxSynchroProc proc, intptr_t data) noexcept {
  try {
    proc(data);
  } catch (...) {
  }
}

void NameThread(const std::string& name) noexcept {
  if (name.size() < sizeof tlsThreadName && name == tlsThreadName) return;
  tlsThreadName[0] = 0;
  if (!SetCurrentThreadName(name.c_str())) return;
  const size_t n = std::min(name.size(), sizeof tlsThreadName - 1);
  std::memcpy(tlsThreadName, name.data(), n);
  tlsThreadName[n] = 0;
}

// After a task: a procedure that renamed its thread leaves a name the next task must not keep. Checked once the
// pool thread is idle again, so that the check never keeps the thread from being chosen for the next task.
void ForgetThreadNameIfChanged() noexcept {
  char current[sizeof tlsThreadName] = {};
  if (!CurrentThreadName(current, sizeof current) ||
      std::strncmp(current, tlsThreadName, sizeof current) != 0)
    tlsThreadName[0] = 0;
}

}  // namespace

TaskRegistry& TaskRegistry::Instance() {
  alignas(TaskRegistry) static unsigned char storage[sizeof(TaskRegistry)];
  static TaskRegistry* const instance = new (storage) TaskRegistry;
  return *instance;
}

TaskRegistry::TaskRegistry() { watchingThreadEnds_ = pthread_key_create(&threadEndKey_, &AdoptedThreadEnded) == 0; }

void TaskRegistry::AdoptedThreadEnded(void* value) {
  try {
    TaskRegistry& r = Instance();
    Lock lk = LockSoon(r.mu_);
    auto task = r.Find(static_cast<int32_t>(reinterpret_cast<intptr_t>(value)));
    if (task && task->owner == std::this_thread::get_id()) r.Close(task);
  } catch (...) {
  }
}

void TaskRegistry::Unload() {
  TerminateAll();
  Lock lk = LockSoon(mu_);
  decltype(tasks_)().swap(tasks_);  // frees the bucket array too
  if (watchingThreadEnds_) pthread_key_delete(threadEndKey_);
  watchingThreadEnds_ = false;
}

void TaskRegistry::BeforeFork() {
  mu_.lock();
  pool_.BeforeFork();
}

void TaskRegistry::AfterForkInParent() {
  pool_.AfterForkInParent();
  mu_.unlock();
}

void TaskRegistry::AfterForkInChild() {
  std::shared_ptr<TaskRecord> own = CallerTaskIfAny();
  for (auto& entry : tasks_) {
    TaskRecord& task = *entry.second;
    if (entry.second == own) continue;
    // A condition variable that counts a sleeper of the parent would wait for it at its destruction: made anew.
    new (&task.signalArrived) std::condition_variable();
    task.closed = true;
    task.signals.clear();
    task.synchros.clear();
  }
  new (&changed_) std::condition_variable();
  tasks_.clear();
  if (own) tasks_.emplace(own->handle, own);
  queuedSynchros_.store(own ? own->synchros.size() : 0, std::memory_order_relaxed);
  runningPoolTasks_ = own && own->pooled ? 1 : 0;
  terminating_ = false;
  initFinal_.store(0);
  pool_.AfterForkInChild();
  mu_.unlock();
}

std::shared_ptr<TaskRecord> TaskRegistry::CallerTaskIfAny() const {
  auto task = Find(tlsBinding.handle);
  return task && task->owner == std::this_thread::get_id() ? task : nullptr;
}

std::shared_ptr<TaskRecord> TaskRegistry::CallerTask() {
  if (auto task = CallerTaskIfAny()) return task;
  auto task = std::make_shared<TaskRecord>(NextFreeHandle(), false, 0);
  task->owner = std::this_thread::get_id();
  // A pool thread adopted inside its task is released when the task ends; any other thread when it ends.
  if (!tlsBinding.inPoolTask && watchingThreadEnds_ &&
      pthread_setspecific(threadEndKey_, reinterpret_cast<void*>(static_cast<intptr_t>(task->handle))) != 0)
    throw std::bad_alloc();
  tasks_.emplace(task->handle, task);
  tlsBinding.handle = task->handle;
  return task;
}

std::shared_ptr<TaskRecord> TaskRegistry::Find(int32_t handle) const {
  if (handle <= 0) return nullptr;
  auto it = tasks_.find(handle);
  return it == tasks_.end() ? nullptr : it->second;
}

int32_t TaskRegistry::NextFreeHandle() {
  for (;;) {
    const int32_t handle = nextHandle_;
    nextHandle_ = handle == INT32_MAX ? 1 : handle + 1;
    if (!tasks_.contains(handle)) return handle;
  }
}

void TaskRegistry::DropQueues(TaskRecord& task) {
  task.signals.clear();
  for (auto& item : task.synchros)
    if (item.outcome) item.outcome->state = SynchroOutcome::State::dropped;
  queuedSynchros_.fetch_sub(task.synchros.size(), std::memory_order_relaxed);
  task.synchros.clear();
  task.signalArrived.notify_all();
  changed_.notify_all();
}

void TaskRegistry::Close(const std::shared_ptr<TaskRecord>& task) {
  auto it = tasks_.find(task->handle);
  if (it != tasks_.end() && it->second == task) tasks_.erase(it);
  task->closed = true;
  DropQueues(*task);
}

int32_t TaskRegistry::CurrentHandle() {
  Lock lk = LockSoon(mu_);
  return CallerTask()->handle;
}

bool TaskRegistry::Send(int32_t target, int32_t code, intptr_t data) {
  std::shared_ptr<TaskRecord> task;
  bool sleeping = false;
  {
    Lock lk = LockSoon(mu_);
    if (terminating_) return false;
    task = Find(target);
    if (!task || task->signals.size() >= kMaxQueuedSignals) return false;
    auto sender = CallerTaskIfAny();
    task->signals.push_back({sender ? sender->handle : 0, code, data});
    sleeping = task->sleeping;
  }
  // Outside the mutex, so that the woken receiver finds it free. The record outlives this call.
  if (sleeping) task->signalArrived.notify_one();  // only the task's own thread waits on it
  return true;
}

bool TaskRegistry::Receive(TxSignalRec& rec, int32_t timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  Lock lk = LockSoon(mu_);
  auto task = CallerTask();
  auto ready = [&] { return !task->signals.empty() || task->closed || terminating_; };
  if (!ready() && timeoutMs != 0) {
    task->sleeping = true;
    if (timeoutMs < 0)
      task->signalArrived.wait(lk, ready);
    else
      task->signalArrived.wait_until(lk, start + std::chrono::milliseconds(timeoutMs), ready);
    task->sleeping = false;
  }
  if (task->signals.empty() || task->closed || terminating_) return false;
  const QueuedSignal signal = task->signals.front();
  task->signals.pop_front();
  rec.Word1 = signal.sender;
  rec.Code = signal.code;
  rec.Data = signal.data;
  rec.TaskData = task->startData;
  return true;
}

int32_t TaskRegistry::Start(TxTaskProc proc, intptr_t data, std::string threadName) {
  if (!proc) return -1;
  Lock lk = LockSoon(mu_);
  if (terminating_) return -1;
  auto task = std::make_shared<TaskRecord>(NextFreeHandle(), true, data);
  tasks_.emplace(task->handle, task);
  ++runningPoolTasks_;
  lk.unlock();

  bool started = false;
  try {
    started = pool_.Run(
        [this, task, proc, name = std::move(threadName)] {
          try {
            {
              Lock lk = LockSoon(mu_);
              task->owner = std::this_thread::get_id();
            }
            tlsBinding.handle = task->handle;
            tlsBinding.inPoolTask = true;
            tlsBinding.startData = task->startData;
            tlsBinding.ownRecordLive = true;
            NameThread(name);
            proc();
          } catch (...) {
          }
        },
        [this, task] { PoolTaskEnded(task); });
  } catch (...) {
  }
  if (started) return task->handle;
  LockSoon(lk);
  Close(task);
  --runningPoolTasks_;
  changed_.notify_all();
  return -1;
}

void TaskRegistry::PoolTaskEnded(const std::shared_ptr<TaskRecord>& task) {
  ForgetThreadNameIfChanged();
  Lock lk = LockSoon(mu_);
  // What the thread is now: the task itself, or, when the task outlived a TerminateAll of its own and was adopted
  // afresh, that newer record, which ends with the task.
  if (auto current = CallerTaskIfAny()) Close(current);
  tlsBinding = {};
  Close(task);
  --runningPoolTasks_;
  changed_.notify_all();
}

void TaskRegistry::DescribeCaller(TxSignalRec& rec) {
  if (tlsBinding.ownRecordLive) {
    rec.Word1 = tlsBinding.handle;
    rec.Code = 0;
    rec.Data = 0;
    rec.TaskData = tlsBinding.startData;
    return;
  }
  Lock lk = LockSoon(mu_);
  auto task = CallerTaskIfAny();
  rec.Word1 = task ? task->handle : 0;
  rec.Code = 0;
  rec.Data = 0;
  rec.TaskData = task ? task->startData : 0;
}

bool TaskRegistry::Queue(int32_t target, TxSynchroProc proc, intptr_t data) {
  if (!proc) return false;
  Lock lk = LockSoon(mu_);
  if (terminating_) return false;
  auto task = Find(target);
  if (!task) return false;
  task->synchros.push_back({proc, data, nullptr});
  queuedSynchros_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool TaskRegistry::Synchronize(int32_t target, TxSynchroProc proc, intptr_t data) {
  if (!proc) return false;
  Lock lk = LockSoon(mu_);
  if (terminating_) return false;
  auto task = Find(target);
  if (!task) return false;
  if (task == CallerTaskIfAny()) {
    lk.unlock();
    RunGuarded(proc, data);
    return true;
  }
  auto outcome = std::make_shared<SynchroOutcome>();
  task->synchros.push_back({proc, data, outcome});
  queuedSynchros_.fetch_add(1, std::memory_order_relaxed);
  changed_.wait(lk, [&] { return outcome->state != SynchroOutcome::State::pending; });
  return outcome->state == SynchroOutcome::State::ran;
}

void TaskRegistry::ExecuteQueued() {
  // Nothing queued for any task: the common case on a worker's every pass, answered without the mutex. A procedure
  // queued before this call is counted before it, so it is not missed.
  if (queuedSynchros_.load(std::memory_order_acquire) == 0) return;
  std::deque<QueuedSynchro> batch;
  {
    Lock lk = LockSoon(mu_);
    auto task = CallerTaskIfAny();
    if (!task) return;
    batch.swap(task->synchros);
    queuedSynchros_.fetch_sub(batch.size(), std::memory_order_relaxed);
  }
  for (auto& item : batch) {
    RunGuarded(item.proc, item.data);
    if (item.outcome) {
      Lock lk = LockSoon(mu_);
      item.outcome->state = SynchroOutcome::State::ran;
      changed_.notify_all();
    }
  }
}

bool TaskRegistry::WaitEnd(int32_t handle, int32_t timeoutMs) {
  Lock lk = LockSoon(mu_);
  auto task = Find(handle);
  if (!task) return true;
  if (task == CallerTaskIfAny()) return false;
  auto ended = [&] { return task->closed; };
  if (timeoutMs >= 0) return changed_.wait_for(lk, std::chrono::milliseconds(timeoutMs), ended);
  changed_.wait(lk, ended);
  return true;
}

void TaskRegistry::TerminateAll() {
  InitFinalScope scope(*this);
  Lock lk = LockSoon(mu_);
  const bool inPoolTask = tlsBinding.inPoolTask;
  tlsBinding.ownRecordLive = false;  // a termination from inside a pool task ends that task's record too
  if (terminating_) {
    // The termination under way waits for a pool task to end, so a pool task must not wait for it in turn.
    if (!inPoolTask) changed_.wait(lk, [&] { return !terminating_; });
    return;
  }
  terminating_ = true;
  struct EndTermination {
    TaskRegistry& r;
    Lock& lk;
    ~EndTermination() {
      if (!lk.owns_lock()) LockSoon(lk);
      r.terminating_ = false;
      r.changed_.notify_all();
    }
  } endTermination{*this, lk};

  for (auto& entry : tasks_) DropQueues(*entry.second);
  const int ownTask = inPoolTask ? 1 : 0;
  changed_.wait(lk, [&] { return runningPoolTasks_ <= ownTask; });

  auto ending = std::move(tasks_);
  tasks_.clear();
  for (auto& entry : ending) {
    entry.second->closed = true;
    DropQueues(*entry.second);
  }
  lk.unlock();
  pool_.StopAll();
}

}  // namespace travix
