/*
 * Queues each operation for the UI thread with its own copy of the label and arguments and a weak
 * reference to the shell. A queued task therefore does not depend on this handle still existing,
 * and does not keep the shell alive while it waits.
 */
#include "shell/gtk/window_handle.h"

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/ui_thread.h"

namespace vellomira::shell::gtk {

GtkWindowHandle::GtkWindowHandle(std::weak_ptr<GtkShell> shell, std::string label)
    : shell_(std::move(shell)), label_(std::move(label)) {}

Result<void> GtkWindowHandle::evaluate_script(std::string script) const {
  std::shared_ptr<GtkShell> shell = shell_.lock();
  // Reports a window that is already gone. It may still close before the task runs, so success
  // means queued, not executed.
  if (!shell || !shell->window_exists(label_)) return Error{"window `" + label_ + "` no longer exists"};
  post_to_ui_thread([weak = shell_, label = label_, script = std::move(script)]() mutable {
    if (auto shell = weak.lock()) shell->evaluate_now(label, std::move(script));
  });
  return {};
}

void GtkWindowHandle::evaluate_function(std::string function_body, ScriptResult done) const {
  post_to_ui_thread([weak = shell_, label = label_, body = std::move(function_body), done = std::move(done)] {
    if (auto shell = weak.lock()) {
      shell->evaluate_function_now(label, body, done);
    } else {
      // Without this answer, a caller waiting for the result would never hear back.
      done(false, "the application has ended");
    }
  });
}

void GtkWindowHandle::run_callback(std::int64_t callback_id, nlohmann::ordered_json payload) const {
  post_to_ui_thread([weak = shell_, label = label_, callback_id, payload = std::move(payload)] {
    if (auto shell = weak.lock()) shell->run_callback_now(label, callback_id, payload);
  });
}

void GtkWindowHandle::close() const {
  post_to_ui_thread([weak = shell_, label = label_] {
    if (auto shell = weak.lock()) shell->close_now(label);
  });
}

}  // namespace vellomira::shell::gtk
