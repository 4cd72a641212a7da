#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <vector>
#include <set>
#include <stdexcept>
#include <thread>

#include "host/runtime/task_runtime.h"

namespace vellomira::host {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, RunsEveryTaskOffTheCallingThread) {
  std::atomic<int> ran{0};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    TaskRuntime runtime(3);
    for (int i = 0; i < 500; ++i) {
      runtime.spawn([&] {
        if (std::this_thread::get_id() == caller) on_caller = true;
        ++ran;
      });
    }
  }  // the destructor runs what is queued, then joins
  EXPECT_EQ(ran.load(), 500);
  EXPECT_FALSE(on_caller.load());
}

TEST(TaskRuntime, TasksRunAtTheSameTime) {
  // Two tasks that each wait for the other finish only if they run in parallel.
  TaskRuntime runtime(2);
  std::latch both(2);
  std::promise<void> a_done, b_done;
  auto a = a_done.get_future(), b = b_done.get_future();
  runtime.spawn([&] { both.arrive_and_wait(); a_done.set_value(); });
  runtime.spawn([&] { both.arrive_and_wait(); b_done.set_value(); });
  EXPECT_EQ(a.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(b.wait_for(5s), std::future_status::ready);
}

TEST(TaskRuntime, AThrowingTaskDoesNotStopTheWorker) {
  TaskRuntime runtime(1);
  std::promise<void> after;
  runtime.spawn([] { throw std::runtime_error("boom"); });
  runtime.spawn([] { throw 42; });
  runtime.spawn([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(5s), std::future_status::ready);
}

TEST(TaskRuntime, TimersRunInOrderOfDueTimeAndHoldNoWorker) {
  TaskRuntime runtime(1);  // one worker: a timer that held it would block the plain task
  std::mutex order_mutex;
  std::vector<int> order;
  std::promise<void> last;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration first_after{};
  runtime.spawn_after(300ms, [&] {
    std::lock_guard lock(order_mutex);
    order.push_back(2);
    last.set_value();
  });
  runtime.spawn_after(100ms, [&] {
    std::lock_guard lock(order_mutex);
    first_after = std::chrono::steady_clock::now() - start;
    order.push_back(1);
  });
  std::promise<void> plain;
  runtime.spawn([&] { plain.set_value(); });
  EXPECT_EQ(plain.get_future().wait_for(50ms), std::future_status::ready);
  ASSERT_EQ(last.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_GE(first_after, 100ms);
}

// Two long tasks (imports) never hold every worker: a short one (the update check, a page
// call) still runs while they do, and the second long task waits for the first.
TEST(TaskRuntime, LongTasksLeaveAWorkerForShortOnes) {
  std::atomic<int> long_started{0}, long_finished{0};
  {
    TaskRuntime runtime(2);
    EXPECT_EQ(runtime.long_task_limit(), 1u);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 2; ++i) {
      runtime.spawn_long([&, released] {
        ++long_started;
        released.wait();
        ++long_finished;
      });
    }
    for (int i = 0; i < 1000 && long_started.load() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(long_started.load(), 1);

    std::promise<void> short_ran;
    runtime.spawn([&] { short_ran.set_value(); });
    const bool ran = short_ran.get_future().wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(ran) << "the short task waited behind the long ones";
    EXPECT_EQ(long_started.load(), 1) << "both long tasks held a worker";
    release.set_value();
  }  // the destructor runs the second long task, then joins
  EXPECT_EQ(long_finished.load(), 2);
}

TEST(TaskRuntime, SharedRuntimeIsMultiThreaded) {
  TaskRuntime& shared = TaskRuntime::shared();
  EXPECT_GE(shared.worker_count(), 2u);

  std::promise<void> done;
  shared.spawn([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace vellomira::host
