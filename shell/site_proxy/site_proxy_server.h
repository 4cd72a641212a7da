// The app origin on this platform: an HTTP proxy on 127.0.0.1 that answers requests for
// the app's host name from the embedded site, and refuses everything else. It never
// forwards a request anywhere. It serves on its own threads, so it answers while the UI
// thread is busy and can be used without any window.
//
// Connections are managed by libmicrohttpd: a connection the client closes is closed and
// freed at once, a refused request's connection is closed after its answer, and a
// keep-alive connection left idle is closed after `idle_timeout`. Any local process may
// connect, so connections not being answered are bounded for each peer account (see
// SiteProxyOptions): clients that open many and send slowly or nothing cannot keep the
// reader's own requests out, nor close the reader's own connections.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/site_proxy/peer_user.h"
#include "site_store/site_request_handler.h"
#include "common/result.h"

namespace vellomira::shell {

// A request for one of the extra host names, as a route sees it.
struct ProxyRequest {
  std::string method;
  std::string url;  // absolute: "http://" + host + path (the path still percent-encoded)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // True once the client has closed the connection (a suspended connection is not
  // watched by the server, so this looks at the socket); callable from any thread.
  std::function<bool()> client_gone;
};

// Answers a request, now or later, from any thread; `respond` must be called exactly once.
using ProxyRoute =
    std::function<void(ProxyRequest request, std::function<void(site_store::SiteResponse)> respond)>;

struct SiteProxyOptions {
  std::string app_host;  // "vellomira.localhost": only port 80 (written or implied) is served
  // Further host names of the app's own (port 80 only), answered by their route.
  std::map<std::string, ProxyRoute> routes;
  std::chrono::seconds idle_timeout{15};
  std::size_t max_body_bytes = 1 << 20;  // larger request bodies are refused with 413
  // At most this many connections of one peer account may wait (a request still arriving,
  // or idle between requests); past it that account's oldest waiting one is closed. The web
  // view keeps a handful. Accounts are told apart by `peer_user`.
  std::size_t waiting_connection_limit = 64;
  // Who is at the other end of an accepted connection; empty: `loopback_peer_user`. Tests
  // put another account's connections here without a second account.
  PeerUserLookup peer_user;
  // A request that has not fully arrived this long after it began is closed at the next
  // new connection, however steadily its bytes trickle in.
  std::chrono::seconds request_deadline{10};
  // Optional: told of every request for `app_host` (its absolute URL) and the status of its
  // answer, on the server's threads once the answer is queued. Tests count what reached us.
  std::function<void(const std::string& url, int status)> on_site_request;
  // Optional: a Link header added to every page (a 200 text/html answer) of the site, naming
  // what the page needs early that its markup does not: its stylesheets ask for their
  // icon font only once laid out, which a window rendering on the CPU reached later.
  std::string page_link_header;
};

class SiteProxyServer {
 public:
  // Listens on 127.0.0.1 on a port the system picks. `handler` must outlive the server.
  static Result<std::unique_ptr<SiteProxyServer>> start(const site_store::SiteRequestHandler& handler,
                                                        SiteProxyOptions options);
  static Result<std::unique_ptr<SiteProxyServer>> start(const site_store::SiteRequestHandler& handler,
                                                        std::string app_host);

  // Stops listening, closes every connection and joins the server threads.
  ~SiteProxyServer();
  SiteProxyServer(const SiteProxyServer&) = delete;
  SiteProxyServer& operator=(const SiteProxyServer&) = delete;

  std::uint16_t port() const;
  // How many connections the waiting bound or the request deadline has closed so far.
  std::size_t connections_closed_by_limits() const;
  // "http://127.0.0.1:PORT": the value to set as a client's HTTP proxy.
  std::string proxy_url() const;

  struct State;

 private:
  explicit SiteProxyServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vellomira::shell
