#include "host/startup/setup_hook.h"

#include "host/runtime/task_runtime.h"
#include "host/startup/fatal.h"
#include "host/update/update_commands.h"

namespace vellomira::host {

std::string_view link_retarget_script() {
  // Runs in the document current at start-up only: links opening a new window are
  // followed in the same one instead.
  static constexpr std::string_view kScript = R"script(
    document.addEventListener('click', function(event) {
      var element = event.target;
      while (element && !(element.matches && element.matches('a[target=_blank]'))) {
        element = element.parentNode;
      }
      if (!element) return;
      event.preventDefault();
      element.removeAttribute('target');
      element.click();
    }, false);)script";
  return kScript;
}


Result<void> setup_hook(const shell::Application& app) {
  shell::Application task_app = app;
  shell::Window main_window = app->get_window("main");
  if (!main_window) fatal_stop("the window `main` does not exist when the setup hook runs");
  // A failure to queue the script only means the window is gone; nothing to report.
  (void)main_window->evaluate_script(std::string(link_retarget_script()));
  TaskRuntime::shared().spawn([task_app = std::move(task_app), main_window = std::move(main_window)]() mutable {
    startup_update_check(std::move(task_app), std::move(main_window));
  });
  return {};
}

}  // namespace vellomira::host
