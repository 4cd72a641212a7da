// The shared multi-threaded task runtime: a small pool of worker threads that runs
// detached tasks (the start-up update check, every command invocation), now or after a delay.
// Written here because no Debian C++ library offers a plain detached-task pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace vellomira::host {

class TaskRuntime {
 public:
  using Task = std::function<void()>;

  explicit TaskRuntime(std::size_t worker_count);
  // Runs the tasks already queued, then joins the workers.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues a task that owns what it uses; nobody waits for it. An exception that
  // escapes a task is reported on standard error and the worker goes on.
  void spawn(Task task);
  // The same for work that may take seconds (a word-list import or export). Such tasks run
  // on at most all workers but one, so one worker always stays free for the short ones:
  // the update check and page calls answer while two imports run. With one worker they
  // take turns with the short tasks.
  void spawn_long(Task task);
  // Queues `task` once `delay` has passed. The wait holds no worker: one timer thread
  // keeps every pending timer and hands each task to the workers when it is due.
  void spawn_after(std::chrono::milliseconds delay, Task task);

  std::size_t worker_count() const { return workers_.size(); }
  std::size_t long_task_limit() const { return long_limit_; }

  // The process-wide runtime, created on first use and never destroyed: detached tasks
  // may still be running (or sleeping) when the process ends, and must not block exit.
  static TaskRuntime& shared();

 private:
  void work();
  void keep_time();
  bool work_available() const;  // under mutex_

  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::uint64_t order;  // ties keep the order of spawning
    Task task;
    bool operator>(const Timer& other) const { return due != other.due ? due > other.due : order > other.order; }
  };

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::deque<Task> long_queue_;
  std::size_t long_running_ = 0;
  std::size_t long_limit_ = 1;
  bool stopping_ = false;
  std::vector<std::thread> workers_;

  std::mutex timers_mutex_;
  std::condition_variable timers_changed_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::uint64_t timer_order_ = 0;
  bool timers_stopping_ = false;
  std::thread timer_thread_;  // started with the first timer
};

}  // namespace vellomira::host
