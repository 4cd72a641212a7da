#include "shell/bridge/command_dispatch.h"

#include <cstdio>
#include <exception>

#include "shell/bridge/bridge_call.h"

namespace vellomira::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Runs the permitted call. Returns false when nothing took it.
bool run_permitted(const Application& app, const CommandHandler& handler, const PlatformModules& modules,
                   CommandAccess access, Invocation& call) {
  if (access == CommandAccess::to_handler) return handler && handler(app, call);
  if (auto module = modules.find(call.command); module != modules.end()) {
    module->second(app, call);
    return true;
  }
  // "plugin:updater|check" goes to the plugin registered as "updater".
  const std::string_view key = call.command;
  const std::size_t bar = key.find('|');
  if (key.starts_with(kPluginPrefix) && bar != std::string_view::npos) {
    const std::string_view plugin_name = key.substr(kPluginPrefix.size(), bar - kPluginPrefix.size());
    if (auto plugin = app->plugin(plugin_name)) return plugin->invoke(app, key.substr(bar + 1), call);
  }
  return false;
}

}  // namespace

void dispatch_call(const Application& app, const CommandHandler& handler, const PlatformModules& modules,
                   Invocation call) {
  const AppContext& context = app->context();
  const bool local = is_app_origin_address(call.origin, context.config->app_origin);
  const CommandAccess access =
      context.permissions ? context.permissions->check(call.command, call.window_label, call.webview_label, local,
                                                       call.origin)
                          : CommandAccess::refused;
  if (access == CommandAccess::refused) return call.reject(not_allowed_message(call.command));
  // The last line of defence: no page call may end the reader. Handlers read their
  // arguments as values and report errors as rejections; anything that still throws
  // rejects the call (the reply keeps only its first answer).
  try {
    if (run_permitted(app, handler, modules, access, call)) return;
    call.reject(access == CommandAccess::to_handler ? not_found_message(call.command)
                                                    : not_available_message(call.command));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Bridge] %s failed: %s\n", call.command.c_str(), error.what());
    call.reject("Command " + call.command + " failed: " + error.what());
  } catch (...) {
    std::fprintf(stderr, "[Bridge] %s failed\n", call.command.c_str());
    call.reject("Command " + call.command + " failed");
  }
}

}  // namespace vellomira::shell
