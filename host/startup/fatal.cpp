/*
 * Prints a message with its caller's file name and line, then exits the process.
 */
#include "host/startup/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vellomira::host {

void fatal_stop(std::string_view message, const char* file, unsigned line) {
  const std::string name = std::filesystem::path(file).filename().string();
  // The length is passed because a string_view need not end in a NUL.
  std::fprintf(stderr, "vellomira: %.*s (%s:%u)\n", static_cast<int>(message.size()), message.data(), name.c_str(),
               line);
  std::fflush(stderr);
  std::exit(kFatalExitStatus);
}

}  // namespace vellomira::host
