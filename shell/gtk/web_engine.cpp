#include "shell/gtk/web_engine.h"

#include <string>

#include "local_voice/endpoint/speech_endpoint.h"
#include "shell/gtk/web_contexts.h"
#include "shell/site_proxy/speech_route.h"

namespace vellomira::shell::gtk {

namespace {

// The theme's icon font, asked for by its stylesheet once the toolbar is laid out. Named to
// the window ahead of the markup, it is fetched beside the stylesheets: on the CPU renderer
// the layout that asked for it came about 20 ms later, and the page's load waited for it.
constexpr char kIconFont[] = "/static/themes/o/fonts/fontawesome-webfont.woff2";
constexpr char kIconFontQuery[] = "?v=4.5.0";  // as the stylesheet writes it, so the preload is reused

std::string page_preload_header(const site_store::AssetStore& assets) {
  if (!assets.stream(kIconFont)) return {};  // a site without it preloads nothing
  return std::string("<") + kIconFont + kIconFontQuery + ">; rel=preload; as=font; type=\"font/woff2\"; crossorigin";
}

}  // namespace

Result<std::unique_ptr<WebEngine>> WebEngine::start(const AppContext& context,
                                                    const std::string& https_proxy_for_tests,
                                                    SiteRequestObserver site_requests_for_tests) {
  const config::AppConfig& config = *context.config;
  std::unique_ptr<WebEngine> engine(new WebEngine());
  engine->site_handler_ =
      std::make_unique<site_store::SiteRequestHandler>(*context.assets, std::string(config.app_origin));
  SiteProxyOptions proxy_options;
  proxy_options.app_host = std::string(config.app_origin_host);
  proxy_options.on_site_request = std::move(site_requests_for_tests);
  proxy_options.page_link_header = page_preload_header(*context.assets);
  engine->voice_token_ = local_voice::make_voice_token();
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
