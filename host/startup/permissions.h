// Page command permissions. Until the permission manifest exists, no page command is granted.
#pragma once

#include <memory>

#include "shell/app_context.h"

namespace vellomira::host {

std::shared_ptr<const shell::CommandPermissions> no_command_permissions();

}  // namespace vellomira::host
