#pragma once
// Diagnostics of the update facility go to a sink the caller chooses; none by default.

#include <functional>
#include <string>

namespace vellomira::updater {

enum class LogLevel { Debug, Error };
using LogSink = std::function<void(LogLevel, const std::string&)>;

}  // namespace vellomira::updater
