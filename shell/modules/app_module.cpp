/*
 * Registers the commands that tell a page about the application. Version, name and identifier are
 * read from the configuration at each call, while the platform version is fixed at registration.
 */
#include "shell/modules/platform_modules.h"

namespace vellomira::shell {

void add_app_module(PlatformModules& modules, std::string platform_version) {
  modules["plugin:app|version"] = [](const Application& app, Invocation& call) {
    call.resolve(std::string(app->context().config->version));
  };
  modules["plugin:app|name"] = [](const Application& app, Invocation& call) {
    call.resolve(std::string(app->context().config->product_name));
  };
  modules["plugin:app|identifier"] = [](const Application& app, Invocation& call) {
    call.resolve(std::string(app->context().config->identifier));
  };
  // No package kind is recorded in this build.
  modules["plugin:app|bundle_type"] = [](const Application&, Invocation& call) { call.resolve(nullptr); };
  // The string is moved into the command, which outlives this function's parameter.
  modules["plugin:app|morun_version"] = [version = std::move(platform_version)](const Application&,
                                                                               Invocation& call) {
    call.resolve(version);
  };
}

}  // namespace vellomira::shell
