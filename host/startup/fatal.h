// Fatal start-up stops: one message on standard error, exit status 101.
#pragma once

#include <string_view>

namespace vellomira::host {

inline constexpr int kFatalExitStatus = 101;

// Writes the message with the caller's file and line and ends the process with status 101.
// The place comes from the compilers' builtins rather than std::source_location, which GCC
// 12's library withholds from clang 14 (the checking build's compiler); switch back once that
// build's clang is 15 or newer.
[[noreturn]] void fatal_stop(std::string_view message, const char* file = __builtin_FILE(),
                             unsigned line = __builtin_LINE());

}  // namespace vellomira::host
