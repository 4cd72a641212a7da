// A window handle usable from any thread: every operation is carried to the UI thread.
#pragma once

#include <memory>
#include <string>

#include "shell/window_shell.h"

namespace vellomira::shell::gtk {

class GtkShell;

class GtkWindowHandle final : public WindowHandle {
 public:
  GtkWindowHandle(std::weak_ptr<GtkShell> shell, std::string label);
  const std::string& label() const override { return label_; }
  Result<void> evaluate_script(std::string script) const override;
  void evaluate_function(std::string function_body, ScriptResult done) const override;
  void close() const override;
  void run_callback(std::int64_t callback_id, nlohmann::ordered_json payload) const override;

 private:
  std::weak_ptr<GtkShell> shell_;
  std::string label_;
};

}  // namespace vellomira::shell::gtk
