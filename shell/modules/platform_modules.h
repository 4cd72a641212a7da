// Platform commands a page may be granted ("plugin:<module>|<command>"), by full key.
// Each runs on the UI thread and settles its call before returning or later.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/window_shell.h"

namespace vellomira::shell {

using PlatformCommand = std::function<void(const Application&, Invocation&)>;
using PlatformModules = std::map<std::string, PlatformCommand, std::less<>>;

// The modules that need no window system: app (its identity), path, event, resources.
// `platform_version` is what "plugin:app|morun_version" reports.
void add_app_module(PlatformModules& modules, std::string platform_version);
void add_path_module(PlatformModules& modules);
void add_event_module(PlatformModules& modules);
void add_resources_module(PlatformModules& modules);

}  // namespace vellomira::shell
