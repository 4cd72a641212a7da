// Runs a function on a new thread with a chosen stack size and waits for it.
#pragma once

#include <cstddef>
#include <functional>

namespace vellomira::host {

// The application context is built on a thread with this much stack: the main thread's
// own size is whatever the system gives (1 MiB on Windows), and building the context
// (parsing the compiled-in settings and grant tables) must not depend on it. 8 MiB is the
// usual Linux main-thread size, so the context sees the same on every system.
inline constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

// Starts `body` on a thread whose stack is `stack_bytes` long and joins it.
// Returns false, without running `body`, when such a thread cannot be created.
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace vellomira::host
