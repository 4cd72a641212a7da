// Fatal start-up stops: one message on standard error, exit status 101.
#pragma once

#include <source_location>
#include <string_view>

namespace vellomira::host {

inline constexpr int kFatalExitStatus = 101;

// Writes the message with its source location and ends the process with status 101.
[[noreturn]] void fatal_stop(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace vellomira::host
