// What the windows' web views stand on for one run: the app-origin proxy over the site, and
// the two web contexts. Used on the UI thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "common/result.h"
#include "shell/app_context.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/site_proxy/site_proxy_server.h"
#include "shell/window_shell.h"
#include "site_store/site_request_handler.h"

namespace vellomira::shell::gtk {

class WebEngine {
 public:
  // Starts the proxy and creates the app's web context; fails with
  // "cannot start the app origin: ..." when the proxy cannot listen. Test builds may name
  // a proxy for the pages' HTTPS requests (see create_app_web_context) and watch the
  // requests that reach the app origin.
  static Result<std::unique_ptr<WebEngine>> start(const AppContext& context,
                                                  const std::string& https_proxy_for_tests = {},
                                                  SiteRequestObserver site_requests_for_tests = {});

  WebEngine(const WebEngine&) = delete;
  WebEngine& operator=(const WebEngine&) = delete;

  WebKitWebContext* app_context() const { return app_context_.get(); }
  // The local voice's secret of this run, for the app's own pages only.
  const std::string& voice_token() const { return voice_token_; }
  // The context of windows on external addresses, created on first use.
  WebKitWebContext* external_context();

 private:
  WebEngine() = default;

  // Destroyed bottom-up: the contexts before the proxy they send to, the proxy before the
  // handler it calls. A web view still open keeps its own reference to its context.
  std::string voice_token_;
  std::unique_ptr<site_store::SiteRequestHandler> site_handler_;
  std::unique_ptr<SiteProxyServer> proxy_;
  GObjectPtr<WebKitWebContext> app_context_;
  GObjectPtr<WebKitWebContext> external_context_;
};

}  // namespace vellomira::shell::gtk
