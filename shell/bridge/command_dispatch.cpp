#include "shell/bridge/command_dispatch.h"

#include "shell/bridge/bridge_call.h"

namespace vellomira::shell {

void dispatch_call(const Application& app, const CommandHandler& handler, const PlatformModules& modules,
                   Invocation call) {
  const AppContext& context = app->context();
  const bool local = is_app_origin_address(call.origin, context.config->app_origin);
  const CommandAccess access =
      context.permissions ? context.permissions->check(call.command, call.window_label, call.webview_label, local,
                                                       call.origin)
                          : CommandAccess::refused;
  switch (access) {
    case CommandAccess::refused:
      return call.reject(not_allowed_message(call.command));
    case CommandAccess::to_handler:
      if (!handler || !handler(app, call)) call.reject(not_found_message(call.command));
      return;
    case CommandAccess::platform:
      break;
  }
  if (auto module = modules.find(call.command); module != modules.end()) return module->second(app, call);
  // "plugin:updater|check" goes to the plugin registered as "updater".
  const std::string_view key = call.command;
  const std::size_t bar = key.find('|');
  if (bar != std::string_view::npos) {
    const std::string_view plugin_name = key.substr(7, bar - 7);
    if (auto plugin = app->plugin(plugin_name)) {
      if (plugin->invoke(app, key.substr(bar + 1), call)) return;
    }
  }
  call.reject(not_available_message(call.command));
}

}  // namespace vellomira::shell
