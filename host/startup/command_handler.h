// The host's command table (page-to-host calls). Empty until the host commands exist.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

shell::CommandHandler command_handler();

}  // namespace vellomira::host
