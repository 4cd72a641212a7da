/*
 * Checks that run_on_thread_with_stack runs its body on a separate thread with the requested stack
 * and returns once that thread has ended, or returns false without running the body when the
 * thread cannot be created.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <thread>

#include "host/runtime/stack_thread.h"

namespace vellomira::host {
namespace {

// Measures the thread that calls it, so the test must call it inside the body.
std::size_t current_stack_size() {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

TEST(StackThread, RunsTheBodyOnAnEightMiBThreadAndJoins) {
  EXPECT_EQ(kContextStackBytes, 8388608u);
  std::size_t seen = 0;
  std::thread::id body_thread;
  const bool started = run_on_thread_with_stack(kContextStackBytes, [&] {
    seen = current_stack_size();
    body_thread = std::this_thread::get_id();
    // Use most of the stack: a smaller stack would overflow here.
    volatile char big[7 * 1024 * 1024];
    // Volatile writes at both ends keep the compiler from dropping the array.
    big[0] = 1;
    big[sizeof big - 1] = 2;
  });
  ASSERT_TRUE(started);  // and joined: the values below are already written
  EXPECT_GE(seen, kContextStackBytes);
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

TEST(StackThread, ReportsAThreadThatCannotStart) {
  // One byte is below the pthread minimum, and SIZE_MAX / 2 is more than can be mapped.
  for (std::size_t impossible : {std::size_t{1}, SIZE_MAX / 2}) {
    bool ran = false;
    EXPECT_FALSE(run_on_thread_with_stack(impossible, [&] { ran = true; })) << impossible;
    EXPECT_FALSE(ran);
  }
}

}  // namespace
}  // namespace vellomira::host
