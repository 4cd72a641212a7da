// The shared multi-threaded task runtime: a small pool of worker threads that runs
// detached tasks (the start-up update check, every command invocation).
// Written here because no Debian C++ library offers a plain detached-task pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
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

  std::size_t worker_count() const { return workers_.size(); }

  // The process-wide runtime, created on first use and never destroyed: detached tasks
  // may still be running (or sleeping) when the process ends, and must not block exit.
  static TaskRuntime& shared();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vellomira::host
