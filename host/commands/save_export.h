// An export handed to the shell's save dialog, the call answered { saved, path } once the
// learner has chosen (path null when the dialog was cancelled).
#pragma once

#include <string>

#include "shell/window_shell.h"

namespace vellomira::host {

void save_export(const shell::Application& app, const shell::Invocation& call, std::string title,
                 std::string suggested_name, std::string bytes);

}  // namespace vellomira::host
