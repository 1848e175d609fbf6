#include "thread_pool.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/sys/signal_mask.h"
#include "platform/sys/spin_wait.h"

namespace travix {

using sys::LockSoon;
using sys::SpinUntil;

namespace {
// The pool worker that the calling thread is, if any (opaque; compared only).
thread_local const void* tlsWorker = nullptr;

// After this many idle looks in a row that found no job, only every kLookProbeInterval-th idle period is looked at:
// a host whose requests come far apart pays no look for each.
constexpr unsigned kMissedLooksBeforeSleepingAtOnce = 4;
constexpr unsigned kLookProbeInterval = 16;
}  // namespace

bool ThreadPool::Run(Job body, Job done) {
  auto lk = LockSoon(mu_);
  if (!idle_.empty()) {
    Worker* w = idle_.back();
    idle_.pop_back();
    w->body = std::move(body);
    w->done = std::move(done);
    w->hasJob = true;
    w->called.store(true, std::memory_order_release);
    if (w->sleeping) w->wake.notify_one();
    return true;
  }
  try {
    // Reserve first so that nothing can fail once the thread runs; idle_ never outgrows workers_.
    workers_.reserve(workers_.size() + 1);
    idle_.reserve(workers_.size() + 1);
    auto w = std::make_unique<Worker>();
    w->body = std::move(body);
    w->done = std::move(done);
    w->hasJob = true;
    {
      const sys::HostSignalsBlocked blocked;  // a pool thread takes no signal meant for the host
      w->thread = std::thread(&ThreadPool::Loop, this, w.get());
    }
    workers_.push_back(std::move(w));
  } catch (...) {
    return false;
  }
  return true;
}

void ThreadPool::Loop(Worker* self) {
  tlsWorker = self;
  auto lk = LockSoon(mu_);
  for (;;) {
    if (!self->hasJob && !self->stop &&
        (self->missedLooks < kMissedLooksBeforeSleepingAtOnce || ++self->idleSinceLook >= kLookProbeInterval)) {
      // A job that comes soon after the last one is taken without sleeping: a host that asks for reports one after
      // another has the next one started within microseconds of the last one's end.
      lk.unlock();
      const bool found = SpinUntil([self] { return self->called.load(std::memory_order_acquire); });
      LockSoon(lk);
      self->idleSinceLook = 0;
      self->missedLooks = found ? 0 : self->missedLooks + (self->missedLooks < kMissedLooksBeforeSleepingAtOnce);
    }
    self->sleeping = true;
    self->wake.wait(lk, [self] { return self->hasJob || self->stop; });
    self->sleeping = false;
    self->called.store(false, std::memory_order_relaxed);
    if (!self->hasJob) break;
    Job body = std::move(self->body);
    Job done = std::move(self->done);
    lk.unlock();
    body();
    LockSoon(lk);
    self->hasJob = false;
    if (!self->stop) idle_.push_back(self);  // capacity reserved in Run
    lk.unlock();
    done();
    body = nullptr;
    done = nullptr;
    LockSoon(lk);
  }
}

void ThreadPool::StopAll() {
  std::vector<std::unique_ptr<Worker>> leaving;
  {
    auto lk = LockSoon(mu_);
    leaving.reserve(workers_.size());
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->get() == tlsWorker) {
        ++it;
        continue;
      }
      (*it)->stop = true;
      (*it)->called.store(true, std::memory_order_release);
      (*it)->wake.notify_one();
      leaving.push_back(std::move(*it));
      it = workers_.erase(it);
    }
    idle_.erase(std::remove_if(idle_.begin(), idle_.end(), [](Worker* w) { return w != tlsWorker; }), idle_.end());
    if (workers_.empty()) {  // leave no heap memory behind, for the library may be unmapped next
      decltype(workers_)().swap(workers_);
      decltype(idle_)().swap(idle_);
    }
  }
  for (auto& w : leaving) w->thread.join();
}

void ThreadPool::BeforeFork() { mu_.lock(); }

void ThreadPool::AfterForkInParent() { mu_.unlock(); }

void ThreadPool::AfterForkInChild() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->get() == tlsWorker) {
      ++it;
      continue;
    }
    Worker& w = **it;
    // Made anew over the old ones instead of destroyed: the thread is not there to be joined, and a condition
    // variable that counts a sleeper of the parent would wait for it at its destruction.
    new (&w.thread) std::thread();
    new (&w.wake) std::condition_variable();
    it = workers_.erase(it);
  }
  idle_.erase(std::remove_if(idle_.begin(), idle_.end(), [](Worker* w) { return w != tlsWorker; }), idle_.end());
  mu_.unlock();
}

}  // namespace travix
