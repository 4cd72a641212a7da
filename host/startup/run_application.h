// The run operation: assembles the application, builds its context on a big-stack thread,
// and runs the window shell until the last window closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/startup/app_context_factory.h"
#include "host/update/updater_plugin.h"
#include "shell/window_shell.h"

namespace vellomira::host {

struct RunOptions {
  // The context function; the shipped one unless a test build injects another.
  std::function<ContextResult()> make_context = make_shipped_app_context;
  // Lets a test build add to the builder (plugins, observers) before the context is built.
  std::function<void(shell::Builder&)> extend_builder;
  // The process's arguments (program path first), kept for a Windows installer's command line.
  std::vector<std::string> process_args;
};

// Returns 0 when the event loop ends normally. Fatal failures end the process with 101.
int run_application(const RunOptions& options = {});

}  // namespace vellomira::host
