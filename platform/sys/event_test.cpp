#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sys/event.h"
#include "platform/sys/thread.h"

namespace sys {
namespace {

using namespace std::chrono_literals;

// A waiter spins a while, then sleeps in the kernel: Set must release it in either phase, and every waiter at once.
TEST(ManualResetEvent, SetReleasesEveryWaiterWhetherItSpinsOrSleeps) {
  for (const auto delay : {0ms, 1ms, 30ms}) {
    SCOPED_TRACE(delay.count());
    ManualResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::unique_ptr<Thread>> waiters;
    for (int i = 0; i < 3; ++i)
      waiters.push_back(std::make_unique<Thread>([&, i] {
        if (i == 2) {
          EXPECT_TRUE(event.WaitFor(60000));
        } else {
          event.Wait();
        }
        ++released;
      }));
    std::this_thread::sleep_for(delay);
    EXPECT_EQ(released.load(), 0);
    event.Set();
    for (auto& w : waiters) w->WaitFor();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.IsSet());
    event.Wait();  // a set event does not block
  }
}

TEST(ManualResetEvent, StaysSetUntilResetAndTimesOutWhileReset) {
  ManualResetEvent event(true);
  EXPECT_TRUE(event.WaitFor(0));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(20));  // past the spin: a timed sleep in the kernel
  EXPECT_FALSE(event.WaitFor(-5));  // a negative limit only looks
  event.Set();
  event.Set();
  EXPECT_TRUE(event.WaitFor(20));
}

// A waiter may destroy the event as soon as its wait returns, while the setter is still inside Set: the hand-back
// of every request works this way. The sanitizer build sees any touch of freed memory.
TEST(ManualResetEvent, WaiterMayDestroyTheEventRightAfterItsWait) {
  for (int i = 0; i < 2000; ++i) {
    auto* event = new ManualResetEvent;
    std::thread setter([event, i] {
      if (i % 100 == 0) std::this_thread::sleep_for(1ms);  // now and then the waiter is asleep by now
      event->Set();
    });
    event->Wait();
    delete event;
    setter.join();
  }
}

}  // namespace
}  // namespace sys
