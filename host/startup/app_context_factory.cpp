#include "host/startup/app_context_factory.h"

#include <glib.h>

#include "host/permissions/permission_manifest.h"
#include "site_store/embedded_site.h"

namespace vellomira::host {

ContextResult make_app_context(const config::AppConfig& config, const site_store::AssetStore& assets) {
  auto version = parse_semantic_version(config.version);
  if (!version) {
    return Error{"the configured version does not parse: invalid semantic version \"" + std::string(config.version) +
                 "\": " + version.error().message};
  }

  // Never used by a release build, but a build whose development address does not parse
  // is a broken build and stops here, like one whose version does not parse.
  GError* error = nullptr;
  GUri* dev_server = g_uri_parse(std::string(config.build.dev_server_url).c_str(), G_URI_FLAGS_NONE, &error);
  if (!dev_server) {
    std::string message = "the configured development address does not parse: " + std::string(error->message);
    g_error_free(error);
    return Error{std::move(message)};
  }
  g_uri_unref(dev_server);

  if (!config.find_window("main")) return Error{"the configuration declares no window labelled `main`"};

  shell::AppContext context;
  context.config = &config;
  context.version = std::move(version).value();
  context.assets = &assets;
  context.permissions = PermissionManifest::shipped();
  return context;
}

ContextResult make_shipped_app_context() {
  return make_app_context(config::app_config(), site_store::embedded_asset_store());
}

}  // namespace vellomira::host
