// GLib does the spawning: PATH search, the environment, descriptor hygiene and its error
// messages; this file only reads the pipes and reaps the child.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vellomira::test_support {

namespace {

// Starts a child with pipes on its standard streams and keeps the parent's ends until a stream
// ends or the object goes. A descriptor of -1 means "no pipe" throughout, and close_fd sets it, so
// a second close does nothing. read_line and read_to_end draw on the same stdout_, so what one has
// taken the other will not see. wait() keeps the status in ended_, after which later calls return
// it and send_signal does nothing. run_process reads to the end before it waits, because a child
// stuck on a full pipe would never exit.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Appends what one read returns; false at the end of the stream.
bool read_some(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      return true;
    }
    // A signal that interrupts the read says nothing about the stream, so the read is repeated;
    // other errors count as its end.
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty()) throw std::invalid_argument("no program to start");
  std::vector<const char*> args;
  // args only points into argv's strings, which outlive the spawn call; the null added below marks
  // the end of the list.
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  // This is a copy, so removing names leaves the test's own environment alone. It has to be freed
  // on every way out.
  gchar** env = g_get_environ();
  for (const std::string& name : options.unset_environment) env = g_environ_unsetenv(env, name.c_str());

  // Without G_SPAWN_DO_NOT_REAP_CHILD the process would not be ours to collect, and waitpid in
  // wait() would fail.
  int flags = G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD;
  if (!options.stdin_pipe) flags |= G_SPAWN_STDIN_FROM_DEV_NULL;
  int shared[2] = {-1, -1};
  int* stdout_pipe = &stdout_;
  int* stderr_pipe = options.error_stream == ErrorStream::pipe ? &stderr_ : nullptr;
  if (options.error_stream == ErrorStream::to_stdout) {
    // One write end serves as both the child's output streams, which keeps their order. In the
    // other modes shared stays at -1, which tells GLib that no descriptor is given.
    if (pipe2(shared, O_CLOEXEC) != 0) {
      g_strfreev(env);
      throw std::runtime_error("cannot make a pipe for " + argv[0]);
    }
    // GLib does not take a descriptor and a request for a pipe for the same stream.
    stdout_pipe = nullptr;
  }

  GPid pid = 0;
  GError* error = nullptr;
  const gboolean started = g_spawn_async_with_pipes_and_fds(
      nullptr, args.data(), env, static_cast<GSpawnFlags>(flags), nullptr, nullptr, -1, shared[1], shared[1], nullptr,
      nullptr, 0, &pid, options.stdin_pipe ? &stdin_ : nullptr, stdout_pipe, stderr_pipe, &error);
  g_strfreev(env);
  // While the parent held a write end, reading the pipe would never reach its end.
  close_fd(shared[1]);
  if (!started) {
    close_fd(shared[0]);
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv[0] + ": " + message);
  }
  if (shared[0] >= 0) stdout_ = shared[0];
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  // A child waiting for input sees its end before the signal arrives.
  close_stdin();
  if (!ended_) {
    send_signal(SIGTERM);
    try {
      wait();
    } catch (const std::exception&) {
      // Already reaped elsewhere: nothing left to wait for.
    }
  }
  close_fd(stdout_);
  close_fd(stderr_);
}

void ChildProcess::close_stdin() { close_fd(stdin_); }

std::string ChildProcess::read_line() {
  // A byte at a time, so that nothing after the line is taken from the pipe.
  std::string line;
  char c;
  for (;;) {
    const ssize_t n = stdout_ >= 0 ? read(stdout_, &c, 1) : 0;
    if (n < 0 && errno == EINTR) continue;
    // An empty line and the end of the stream both give an empty string.
    if (n <= 0 || c == '\n') return line;
    line += c;
  }
}

ProcessOutput ChildProcess::read_to_end() {
  ProcessOutput output;
  std::vector<std::pair<int*, std::string*>> open;
  if (stdout_ >= 0) open.push_back({&stdout_, &output.out});
  if (stderr_ >= 0) open.push_back({&stderr_, &output.err});
  while (!open.empty()) {
    std::vector<pollfd> fds;
    for (const auto& [fd, text] : open) fds.push_back({*fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed on a child's pipes");
    }
    // Runs backwards because erase shifts the later entries: with two pipes, erasing entry 0 first
    // would leave open[1] out of range.
    for (size_t i = fds.size(); i-- > 0;) {
      // A hang-up counts as well as data: the read then returns nothing and the pipe is closed.
      if (fds[i].revents == 0) continue;
      if (!read_some(*open[i].first, *open[i].second)) {
        close_fd(*open[i].first);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return output;
}

void ChildProcess::send_signal(int signal) {
  // kill with 0 or -1 would reach a whole group of processes, and a collected pid may already
  // belong to another one.
  if (!ended_ && pid_ > 0) kill(pid_, signal);
}

ExitStatus ChildProcess::wait() {
  if (ended_) return *ended_;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed for child " + std::to_string(pid_));
  }
  ExitStatus ended;
  if (WIFEXITED(status)) ended.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended_ = ended;
  return ended;
}

FinishedProcess run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ChildProcess child(argv, options);
  FinishedProcess finished;
  finished.output = child.read_to_end();
  finished.status = child.wait();
  return finished;
}

}  // namespace vellomira::test_support
