#include "host/startup/setup_hook.h"

#include "host/runtime/task_runtime.h"
#include "host/startup/fatal.h"

namespace vellomira::host {

std::string_view link_retarget_script() { return ""; }

void startup_update_check(shell::Application, shell::Window) {}

shell::ShellError setup_hook(const shell::Application& app) {
  shell::Application task_app = app;
  shell::Window main_window = app->get_window("main");
  if (!main_window) fatal_stop("the window `main` does not exist when the setup hook runs");
  // A failure to queue the script only means the window is gone; nothing to report.
  (void)main_window->evaluate_script(std::string(link_retarget_script()));
  TaskRuntime::shared().spawn([task_app = std::move(task_app), main_window = std::move(main_window)]() mutable {
    startup_update_check(std::move(task_app), std::move(main_window));
  });
  return std::nullopt;
}

}  // namespace vellomira::host
