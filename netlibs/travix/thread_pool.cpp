#include "thread_pool.h"

#include <algorithm>
#include <utility>

namespace travix {

namespace {
// The pool worker that the calling thread is, if any (opaque; compared only).
thread_local const void* tlsWorker = nullptr;
}  // namespace

bool ThreadPool::Run(Job body, Job done) {
  std::lock_guard lk(mu_);
  if (!idle_.empty()) {
    Worker* w = idle_.back();
    idle_.pop_back();
    w->body = std::move(body);
    w->done = std::move(done);
    w->hasJob = true;
    w->wake.notify_one();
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
    w->thread = std::thread(&ThreadPool::Loop, this, w.get());
    workers_.push_back(std::move(w));
  } catch (...) {
    return false;
  }
  return true;
}

void ThreadPool::Loop(Worker* self) {
  tlsWorker = self;
  std::unique_lock lk(mu_);
  for (;;) {
    self->wake.wait(lk, [self] { return self->hasJob || self->stop; });
    if (!self->hasJob) break;
    Job body = std::move(self->body);
    Job done = std::move(self->done);
    lk.unlock();
    body();
    lk.lock();
    self->hasJob = false;
    if (!self->stop) idle_.push_back(self);  // capacity reserved in Run
    lk.unlock();
    done();
    body = nullptr;
    done = nullptr;
    lk.lock();
  }
}

void ThreadPool::StopAll() {
  std::vector<std::unique_ptr<Worker>> leaving;
  {
    std::lock_guard lk(mu_);
    leaving.reserve(workers_.size());
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->get() == tlsWorker) {
        ++it;
        continue;
      }
      (*it)->stop = true;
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

}  // namespace travix
