// ThreadPool: reusable threads that run one job at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace travix {

// Runs jobs on idle threads and starts a new thread only when every thread is busy. A thread that has just become
// idle looks for its next job for a while before it sleeps, as long as such looks recently found one. Thread-safe.
// A job is a pair: `body` runs while the thread is busy; `done` runs on the same thread right after the thread
// has become idle again, so that whoever learns of the job's end through `done` finds the thread reusable.
// Neither may throw.
class ThreadPool {
 public:
  using Job = std::function<void()>;

  ThreadPool() = default;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // False when no thread could be started (the jobs are then dropped without running).
  bool Run(Job body, Job done);

  // Stops every pool thread other than the calling one and joins them; a thread finishes its current job first.
  // The calling thread, when it is a pool thread, stays in the pool.
  void StopAll();

  // Around fork: the pool's lock is held across it. In the child only the forking thread exists: every other pool
  // thread is forgotten without being joined, with its job.
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    Job body;
    Job done;
    bool hasJob = false;
    bool stop = false;
    bool sleeping = false;               // the thread waits on `wake`
    unsigned missedLooks = 0;            // idle looks in a row that found no job
    unsigned idleSinceLook = 0;          // idle periods without a look since the last one
    std::atomic<bool> called{false};     // hasJob or stop was set: what an idle thread spins on
  };

  void Loop(Worker* self);

  std::mutex mu_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> idle_;  // most recently idle last, so warm threads are reused first
};

}  // namespace travix
