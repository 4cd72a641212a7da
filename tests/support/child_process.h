#pragma once
// Child processes for the C++ tests: start a program with pipes on its standard streams,
// read what it writes, signal it and collect how it ended.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellomira::test_support {

enum class ErrorStream {
  pipe,       // its own pipe, read apart from standard output
  to_stdout,  // into the standard-output pipe, in the order written
  inherit,    // the test's own standard error
};

// Set with the chained calls, e.g. ProcessOptions().errors(ErrorStream::inherit).stdin_as_pipe().
struct ProcessOptions {
  std::vector<std::string> unset_environment;  // variables the child does not inherit
  ErrorStream error_stream = ErrorStream::pipe;
  bool stdin_pipe = false;  // otherwise standard input is /dev/null

  ProcessOptions& without_environment(std::vector<std::string> names) {
    unset_environment = std::move(names);
    return *this;
  }
  ProcessOptions& errors(ErrorStream stream) {
    error_stream = stream;
    return *this;
  }
  ProcessOptions& stdin_as_pipe() {
    stdin_pipe = true;
    return *this;
  }
};

struct ExitStatus {
  std::optional<int> code;  // set when the process exited
  int signal = 0;           // set when a signal ended it
};

struct ProcessOutput {
  std::string out;
  std::string err;  // empty unless the error stream has its own pipe
};

class ChildProcess {
 public:
  // Starts argv[0], looked up on PATH when it holds no "/". Throws std::runtime_error
  // when it cannot start.
  explicit ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  // A process still running gets SIGTERM and is waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  int stdin_fd() const { return stdin_; }  // -1 without a stdin pipe
  void close_stdin();

  // One line of standard output without its "\n"; what is left at the end of the stream.
  std::string read_line();
  // Both output pipes to their end, read together so that neither can fill and stall the child.
  ProcessOutput read_to_end();

  void send_signal(int signal);
  ExitStatus wait();

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  std::optional<ExitStatus> ended_;
};

// Starts the program, reads its output to the end and waits for it.
struct FinishedProcess {
  ExitStatus status;
  ProcessOutput output;
};
FinishedProcess run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace vellomira::test_support
