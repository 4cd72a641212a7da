// The start-up hook and what it starts.
#pragma once

#include <string_view>

#include "shell/window_shell.h"

namespace vellomira::host {

// Evaluated once in `main` at start-up; turns target=_blank links into same-window ones.
std::string_view link_retarget_script();

// Runs once after `main` exists: puts the link script into it and starts the update check
// as a detached task on the shared runtime.
Result<void> setup_hook(const shell::Application& app);

}  // namespace vellomira::host
