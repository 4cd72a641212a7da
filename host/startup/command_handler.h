// The host's command table: the commands a page may invoke, by exact name.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

shell::CommandHandler command_handler();

}  // namespace vellomira::host
