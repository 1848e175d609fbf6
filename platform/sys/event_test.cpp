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

// Set releases every waiter at once, sleeping or not, announced or not, whether the Set comes soon after the
// announcement or long after the waiter has looked for it and gone back to sleep.
TEST(ManualResetEvent, SetReleasesEveryWaiter) {
  for (const bool announce : {false, true}) {
    for (const auto delay : {0ms, 1ms, 30ms}) {
      SCOPED_TRACE(testing::Message() << (announce ? "announced, " : "") << delay.count() << " ms");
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
      std::this_thread::sleep_for(5ms);
      if (announce) event.AnnounceSet();
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(released.load(), 0);
      event.Set();
      for (auto& w : waiters) w->WaitFor();
      EXPECT_EQ(released.load(), 3);
      EXPECT_TRUE(event.IsSet());
      event.Wait();  // a set event does not block
    }
  }
}

TEST(ManualResetEvent, StaysSetUntilResetAndTimesOutWhileReset) {
  ManualResetEvent event(true);
  EXPECT_TRUE(event.WaitFor(0));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(20));  // a timed sleep in the kernel
  EXPECT_FALSE(event.WaitFor(-5));  // a negative limit only looks
  event.AnnounceSet();  // an announcement alone sets nothing
  EXPECT_FALSE(event.WaitFor(20));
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
      if (i % 2) event->AnnounceSet();
      event->Set();
    });
    event->Wait();
    delete event;
    setter.join();
  }
}

}  // namespace
}  // namespace sys
