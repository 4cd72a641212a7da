#include "host/runtime/task_runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vellomira::host {

TaskRuntime::TaskRuntime(std::size_t worker_count) {
  workers_.reserve(std::max<std::size_t>(worker_count, 1));
  for (std::size_t i = 0; i < std::max<std::size_t>(worker_count, 1); ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

TaskRuntime::~TaskRuntime() {
  {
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
    Task task = std::move(const_cast<Timer&>(timers_.top()).task);
    timers_.pop();
    lock.unlock();
    spawn(std::move(task));
    lock.lock();
  }
}

void TaskRuntime::work() {
  while (true) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vellomira: a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "vellomira: a background task failed\n");
    }
  }
}

TaskRuntime& TaskRuntime::shared() {
  // At least two workers so that one long task never starves the others.
  static TaskRuntime* runtime = new TaskRuntime(std::max(2u, std::thread::hardware_concurrency()));
  return *runtime;
}

}  // namespace vellomira::host
