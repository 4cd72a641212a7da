// The app origin on this platform: an HTTP proxy on 127.0.0.1 that answers absolute-URI
// requests for the app's host name from the embedded site, and refuses everything else.
// It never forwards a request anywhere. It runs its own thread and main context, so it
// serves while the UI thread is busy and can be used without any window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "site_store/site_request_handler.h"

namespace vellomira::host {

class SiteProxyServer {
 public:
  // Listens on 127.0.0.1 on a port the system picks. `handler` must outlive the server.
  // `app_host` is the origin's host name ("vellomira.localhost"); only port 80 (written
  // or implied) of that host is served. Returns the running server or an error text.
  static std::variant<std::unique_ptr<SiteProxyServer>, std::string> start(
      const site_store::SiteRequestHandler& handler, std::string app_host);

  // Stops listening and joins the server thread.
  ~SiteProxyServer();
  SiteProxyServer(const SiteProxyServer&) = delete;
  SiteProxyServer& operator=(const SiteProxyServer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:PORT": the value to set as a client's HTTP proxy.
  std::string proxy_url() const;

  struct State;

 private:
  explicit SiteProxyServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vellomira::host
