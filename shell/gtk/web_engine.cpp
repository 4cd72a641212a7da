/*
 * Builds the chain that one run's pages load through: a request handler over the site's assets, a
 * local proxy that calls it, and a web context that sends plain HTTP to that proxy. Each stage
 * needs the one before it, so start() creates them in that order. The context for external
 * addresses waits until it is first asked for.
 */
#include "shell/gtk/web_engine.h"

#include <string>

#include "local_voice/endpoint/speech_endpoint.h"
#include "shell/gtk/web_contexts.h"
#include "shell/site_proxy/speech_route.h"

namespace vellomira::shell::gtk {

Result<std::unique_ptr<WebEngine>> WebEngine::start(const AppContext& context,
                                                    const std::string& https_proxy_for_tests,
                                                    SiteRequestObserver site_requests_for_tests) {
  const config::AppConfig& config = *context.config;
  // The constructor is private, which std::make_unique cannot reach, hence the plain new.
  std::unique_ptr<WebEngine> engine(new WebEngine());
  engine->site_handler_ =
      std::make_unique<site_store::SiteRequestHandler>(*context.assets, std::string(config.app_origin));
  SiteProxyOptions proxy_options;
  proxy_options.app_host = std::string(config.app_origin_host);
  proxy_options.on_site_request = std::move(site_requests_for_tests);
  engine->voice_token_ = local_voice::make_voice_token();
  // The route must be added before the options are moved into the server. The engine keeps the
  // same token, so voice_token() matches what the route was given.
  add_speech_route(proxy_options, std::string(config.app_origin), engine->voice_token_);
  auto proxy = SiteProxyServer::start(*engine->site_handler_, std::move(proxy_options));
  if (!proxy) return Error{"cannot start the app origin: " + proxy.error().message};
  engine->proxy_ = std::move(proxy).value();
  // The cache belongs to one release: version and site table both, so an update always
  // starts from an empty cache, whatever it changed.
  engine->app_context_ = create_app_web_context(std::string(config.identifier), engine->proxy_->proxy_url(),
                                                std::string(config.version) + "-" + context.assets->fingerprint(),
                                                https_proxy_for_tests);
  return engine;
}

WebKitWebContext* WebEngine::external_context() {
  if (!external_context_) external_context_ = create_external_web_context();
  return external_context_.get();
}

}  // namespace vellomira::shell::gtk
