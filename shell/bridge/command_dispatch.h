// One page call, from arrival to its command: the permission check first, then a platform
// module, the plugin that owns the module, or the host's command handler.
#pragma once

#include "shell/modules/platform_modules.h"
#include "shell/window_shell.h"

namespace vellomira::shell {

void dispatch_call(const Application& app, const CommandHandler& handler, const PlatformModules& modules,
                   Invocation call);

}  // namespace vellomira::shell
