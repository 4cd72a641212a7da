/*
 * Worker threads sleep on one condition variable and pull from two queues: short tasks first, long
 * ones only while a long slot is free. The first delayed task starts a timer thread, which sleeps
 * until the earliest due time and then passes the task to the short queue through spawn. The
 * queues and the long count are guarded by mutex_, the timers by timers_mutex_, and the two locks
 * are not held together.
 */
#include "host/runtime/task_runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vellomira::host {

TaskRuntime::TaskRuntime(std::size_t worker_count) {
  const std::size_t count = std::max<std::size_t>(worker_count, 1);
  // Set before the first worker starts, because workers read it. Four workers give a limit of 3;
  // one worker gives 1, since a limit of 0 would leave long tasks queued forever.
  long_limit_ = std::max<std::size_t>(count - 1, 1);
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

TaskRuntime::~TaskRuntime() {
  {
    // The timer thread is stopped and joined before the workers because it can still call spawn.
    // Timers still pending at this point are dropped without running.
    std::lock_guard lock(timers_mutex_);
    timers_stopping_ = true;
  }
  timers_changed_.notify_all();
  if (timer_thread_.joinable()) timer_thread_.join();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TaskRuntime::spawn(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::spawn_long(Task task) {
  {
    std::lock_guard lock(mutex_);
    long_queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::spawn_after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(timers_mutex_);
    if (!timer_thread_.joinable()) timer_thread_ = std::thread([this] { keep_time(); });
    timers_.push(Timer{std::chrono::steady_clock::now() + delay, timer_order_++, std::move(task)});
  }
  timers_changed_.notify_all();
}

void TaskRuntime::keep_time() {
  std::unique_lock lock(timers_mutex_);
  while (!timers_stopping_) {
    if (timers_.empty()) {
      timers_changed_.wait(lock);
      continue;
    }
    const auto due = timers_.top().due;
    if (std::chrono::steady_clock::now() < due) {
      timers_changed_.wait_until(lock, due);
      continue;
    }
    // top() gives only const access, so the cast allows a move instead of a copy. The heap order
    // rests on due and order alone, so emptying the task does not disturb the pop.
    Task task = std::move(const_cast<Timer&>(timers_.top()).task);
    timers_.pop();
    lock.unlock();
    spawn(std::move(task));
    lock.lock();
  }
}

bool TaskRuntime::work_available() const {
  return !queue_.empty() || (!long_queue_.empty() && long_running_ < long_limit_);
}

void TaskRuntime::work() {
  while (true) {
    Task task;
    bool is_long = false;
    {
      std::unique_lock lock(mutex_);
      // Stopping still runs what is queued: a long task waits for a free long slot.
      wake_.wait(lock, [this] { return work_available() || (stopping_ && long_queue_.empty()); });
      if (!queue_.empty()) {
        task = std::move(queue_.front());
        queue_.pop_front();
      } else if (!long_queue_.empty() && long_running_ < long_limit_) {
        task = std::move(long_queue_.front());
        long_queue_.pop_front();
        is_long = true;
        ++long_running_;
      } else {
        return;  // stopping, and nothing left to run
      }
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vellomira: a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "vellomira: a background task failed\n");
    }
    if (is_long) {
      {
        std::lock_guard lock(mutex_);
        --long_running_;
      }
      wake_.notify_all();  // a queued long task may take the slot; when stopping, all may end
    }
  }
}

TaskRuntime& TaskRuntime::shared() {
  // At least two workers so that one long task never starves the others.
  static TaskRuntime* runtime = new TaskRuntime(std::max(2u, std::thread::hardware_concurrency()));
  return *runtime;
}

}  // namespace vellomira::host
