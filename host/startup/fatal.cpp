#include "host/startup/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vellomira::host {

void fatal_stop(std::string_view message, std::source_location where) {
  const std::string file = std::filesystem::path(where.file_name()).filename().string();
  std::fprintf(stderr, "vellomira: %.*s (%s:%u)\n", static_cast<int>(message.size()), message.data(), file.c_str(),
               static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  std::exit(kFatalExitStatus);
}

}  // namespace vellomira::host
