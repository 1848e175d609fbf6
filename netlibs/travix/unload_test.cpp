// Loads the library by path, as a host that is not linked to it would, and unloads it again.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "travix32.h"

namespace {

using namespace std::chrono_literals;

// Pool threads running unnamed tasks carry the name "travix"; sanitizer runtimes may add threads of their own.
std::size_t PoolThreadCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "travix") ++count;
  }
  return count;
}

constexpr int kTasks = 3;
std::mutex mu;
std::condition_variable cv;
int started = 0;
int finished = 0;

// Holds its pool thread until every task has started, so the pool must grow to kTasks threads.
void SideBySide() {
  std::unique_lock lk(mu);
  ++started;
  cv.notify_all();
  cv.wait_for(lk, 60s, [] { return started == kTasks; });
  ++finished;
  cv.notify_all();
}

TEST(Unload, StopsThePoolAndTheLibraryLoadsAgain) {
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    void* lib = dlopen(TRAVIX32_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto newTask = reinterpret_cast<decltype(&NewTask)>(dlsym(lib, "NewTask"));
    auto getTaskHandle = reinterpret_cast<decltype(&GetTaskHandle)>(dlsym(lib, "GetTaskHandle"));
    ASSERT_NE(newTask, nullptr);
    ASSERT_NE(getTaskHandle, nullptr);

    ASSERT_EQ(PoolThreadCount(), 0u);
    started = finished = 0;
    for (int i = 0; i < kTasks; ++i) ASSERT_GT(newTask(&SideBySide, 32764, 1, nullptr, 0, 0), 0);
    {
      std::unique_lock lk(mu);
      ASSERT_TRUE(cv.wait_for(lk, 60s, [] { return finished == kTasks; }));
    }
    EXPECT_EQ(PoolThreadCount(), static_cast<std::size_t>(kTasks));
    EXPECT_EQ(getTaskHandle(), kTasks + 1) << "handles count from 1 in every load";

    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(PoolThreadCount(), 0u) << "the pool threads have stopped";
    EXPECT_EQ(dlopen(TRAVIX32_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is unmapped";
  }
}

}  // namespace
