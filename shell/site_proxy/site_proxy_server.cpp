#include "shell/site_proxy/site_proxy_server.h"

#include "shell/site_proxy/microhttpd_library.h"
#include "shell/site_proxy/peer_user.h"

#include <arpa/inet.h>
#include <errno.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <string.h>
#include <strings.h>

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace vellomira::shell {

namespace {

// Only reached once start() has opened the library.
const MicrohttpdLibrary& mhd() { return **microhttpd_library(); }

constexpr char kRefusal[] = "403 Forbidden: this proxy serves only the reader's own pages\n";
constexpr char kTooLarge[] = "413 Payload Too Large\n";
constexpr unsigned kServerThreads = 2;      // one per core: decoding runs on these threads
constexpr unsigned kConnectionLimit = 512;  // far above what one web view opens

// Every connection of the server, by what it is doing. Any local process can connect, so
// connections that are not being answered (a request still arriving, or idle between
// requests) are bounded, for each peer account on its own: past `waiting_limit` that
// account's oldest such connection is closed, and one whose request has taken longer than
// `head_deadline` to arrive is closed when the next connection comes. A connection being
// answered is never closed, and another account's connections never displace the
// reader's own: misbehaving clients only displace their own.
class ConnectionTracker {
 public:
  enum class Phase { arriving, answering, idle };
  // The peer's account; connections whose account is unknown count as one account.
  using Account = std::int64_t;
  static constexpr Account kUnknownAccount = -1;
  struct Entry {
    int fd = -1;
    Account account = kUnknownAccount;
    Phase phase = Phase::arriving;
    std::chrono::steady_clock::time_point since;
    bool closing = false;
  };

  ConnectionTracker(std::size_t waiting_limit, std::chrono::seconds head_deadline)
      : waiting_limit_(waiting_limit), head_deadline_(head_deadline) {}

  Entry* opened(int fd, Account account) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    entries_.push_back(std::make_unique<Entry>(Entry{fd, account, Phase::arriving, now, false}));
    Entry* entry = entries_.back().get();
    // Oldest first: entries are kept in the order their phase began.
    std::map<Account, std::size_t> waiting;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      Entry& e = **it;
      if (e.closing || e.phase == Phase::answering) continue;
      const bool late = e.phase == Phase::arriving && now - e.since > head_deadline_;
      if (late || ++waiting[e.account] > waiting_limit_) close(e);
    }
    return entry;
  }
  void enter(Entry* entry, Phase phase) {
    if (!entry) return;
    std::lock_guard lock(mutex_);
    entry->phase = phase;
    entry->since = std::chrono::steady_clock::now();
    // Keep the order of phase starts: move it to the back.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
    if (it != entries_.end()) entries_.splice(entries_.end(), entries_, it);
  }
  void closed(Entry* entry) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) { return e.get() == entry; });
  }
  std::size_t closed_by_limit() const {
    std::lock_guard lock(mutex_);
    return closed_by_limit_;
  }

 private:
  // The server notices the shut-down socket and closes the connection on its own thread;
  // the descriptor stays open until then, so it cannot be someone else's by now.
  void close(Entry& e) {
    e.closing = true;
    ++closed_by_limit_;
    ::shutdown(e.fd, SHUT_RDWR);
  }

  mutable std::mutex mutex_;
  std::list<std::unique_ptr<Entry>> entries_;
  const std::size_t waiting_limit_;
  const std::chrono::seconds head_deadline_;
  std::size_t closed_by_limit_ = 0;
};

ConnectionTracker::Entry* tracked(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = mhd().get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<ConnectionTracker::Entry*>(info->socket_context) : nullptr;
}

// One request, carried between the calls of the access handler and, for routes, to the
// thread that answers it.
struct Exchange {
  enum class Kind { site, route, refused } kind = Kind::refused;
  const ProxyRoute* route = nullptr;
  ProxyRequest request;
  bool too_large = false;
  bool dispatched = false;
  // Guarded by the server's gate mutex:
  bool open = true;  // the connection is still there to resume
  MHD_Connection* connection = nullptr;
  std::optional<site_store::SiteResponse> answer;
};

bool same_host(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Target {
  std::string host;  // as written, without the port
  bool default_port = true;
  std::string path;  // still percent-encoded, never empty
};

// "host[:port]" -> host and whether the port is 80 or left out. Userinfo is refused.
std::optional<Target> split_authority(std::string_view authority) {
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  Target target;
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos || authority.find(']', colon) != std::string_view::npos) {
    target.host = std::string(authority);
    return target;
  }
  const std::string_view port = authority.substr(colon + 1);
  target.host = std::string(authority.substr(0, colon));
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  const std::string_view digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  target.default_port = port.empty() || digits == "80";
  return target;
}

// The request target of a proxy request ("http://host/path") or, for a client that talks
// to the server directly, the origin form ("/path") with the Host header.
std::optional<Target> parse_target(std::string_view request_target, const char* host_header) {
  constexpr std::string_view kScheme = "http://";
  if (request_target.size() >= kScheme.size() && same_host(request_target.substr(0, kScheme.size()), kScheme)) {
    const std::string_view rest = request_target.substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    auto target = split_authority(rest.substr(0, slash));
    if (!target) return std::nullopt;
    target->path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    return target;
  }
  if (request_target.starts_with('/') && host_header) {
    auto target = split_authority(host_header);
    if (!target) return std::nullopt;
    target->path = std::string(request_target);
    return target;
  }
  return std::nullopt;  // CONNECT's authority form, "*", other schemes
}

MHD_Result queue_answer(MHD_Connection* connection, site_store::SiteResponse answer, bool close) {
  auto* owned = new site_store::SiteResponse(std::move(answer));
  MHD_Response* response = mhd().create_response_from_buffer_with_free_callback_cls(
      owned->body.size(), owned->body.data(),
      [](void* response) { delete static_cast<site_store::SiteResponse*>(response); }, owned);
  if (!response) {
    delete owned;
    return MHD_NO;
  }
  bool typed = false;
  for (const auto& [name, value] : owned->headers) {
    mhd().add_response_header(response, name.c_str(), value.c_str());
    typed = typed || strcasecmp(name.c_str(), MHD_HTTP_HEADER_CONTENT_TYPE) == 0;
  }
  // Module scripts and WebAssembly refuse untyped answers. A 304 stays untyped: its
  // headers replace the cached copy's.
  if (!typed && owned->status != MHD_HTTP_NOT_MODIFIED) mhd().add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/octet-stream");
  if (close) mhd().add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = mhd().queue_response(connection, static_cast<unsigned>(owned->status), response);
  mhd().destroy_response(response);
  return queued;
}

bool is_page(const site_store::SiteResponse& answer) {
  if (answer.status != 200) return false;
  for (const auto& [name, value] : answer.headers) {
    if (strcasecmp(name.c_str(), MHD_HTTP_HEADER_CONTENT_TYPE) == 0) return value.starts_with("text/html");
  }
  return false;
}

site_store::SiteResponse plain(int status, const char* text) {
  return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, text};
}

MHD_Result collect_header(void* headers, MHD_ValueKind, const char* name, const char* value) {
  std::string key(name ? name : "");
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  (*static_cast<std::map<std::string, std::string>*>(headers))[key] = value ? value : "";
  return MHD_YES;
}

// Paths reach the handler exactly as the client wrote them.
size_t keep_escapes(void*, MHD_Connection*, char* text) { return std::char_traits<char>::length(text); }

}  // namespace

struct SiteProxyServer::State {
  const site_store::SiteRequestHandler* handler = nullptr;
  SiteProxyOptions options;
  MHD_Daemon* daemon = nullptr;
  std::uint16_t port = 0;
  std::unique_ptr<ConnectionTracker> connections;

  // Shared with the routes' answer callbacks, which may outlive the server.
  struct Gate {
    std::mutex mutex;
    std::set<std::shared_ptr<Exchange>> waiting;  // suspended, waiting for their route
  };
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

  static MHD_Result on_request(void* state, MHD_Connection* connection, const char* url, const char* method,
                               const char* version, const char* upload, size_t* upload_size, void** slot);
  static void on_completed(void* state, MHD_Connection* connection, void** slot, MHD_RequestTerminationCode);
  static void on_connection(void* state, MHD_Connection* connection, void** socket_context,
                            MHD_ConnectionNotificationCode change);

  void classify(Exchange& exchange, MHD_Connection* connection, const char* url, const char* method) const;
  MHD_Result dispatch_route(const std::shared_ptr<Exchange>& exchange, MHD_Connection* connection);
};

void SiteProxyServer::State::classify(Exchange& exchange, MHD_Connection* connection, const char* url,
                                      const char* method) const {
  if (strcmp(method, MHD_HTTP_METHOD_CONNECT) == 0) return;  // tunnels are refused
  const char* host_header = mhd().lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  const std::optional<Target> target = parse_target(url ? url : "", host_header);
  if (!target || !target->default_port) return;
  if (same_host(target->host, options.app_host)) {
    exchange.kind = Exchange::Kind::site;
    exchange.request.url = handler->app_origin() + target->path;
    return;
  }
  for (const auto& [host, route] : options.routes) {
    if (same_host(target->host, host)) {
      exchange.kind = Exchange::Kind::route;
      exchange.route = &route;
      exchange.request.method = method;
      exchange.request.url = "http://" + host + target->path;
      return;
    }
  }
}

MHD_Result SiteProxyServer::State::on_request(void* raw_state, MHD_Connection* connection, const char* url,
                                              const char* method, const char*, const char* upload,
                                              size_t* upload_size, void** slot) {
  auto* state = static_cast<State*>(raw_state);
  auto* held = static_cast<std::shared_ptr<Exchange>*>(*slot);
  if (!held) {
    // First call: only the request head has arrived.
    held = new std::shared_ptr<Exchange>(std::make_shared<Exchange>());
    *slot = held;
    Exchange& exchange = **held;
    exchange.connection = connection;
    state->classify(exchange, connection, url, method);
    // A route's request body may still be arriving; everything else is answered now.
    if (exchange.kind != Exchange::Kind::route) {
      state->connections->enter(tracked(connection), ConnectionTracker::Phase::answering);
    }
    // A refusal is answered at once; the connection closes after it.
    if (exchange.kind == Exchange::Kind::refused) return queue_answer(connection, plain(403, kRefusal), true);
    return MHD_YES;
  }
  const std::shared_ptr<Exchange>& exchange = *held;
  if (*upload_size != 0) {
    if (exchange->kind == Exchange::Kind::route && !exchange->too_large) {
      if (exchange->request.body.size() + *upload_size > state->options.max_body_bytes) {
        exchange->too_large = true;
        exchange->request.body.clear();
      } else {
        exchange->request.body.append(upload, *upload_size);
      }
    }
    *upload_size = 0;  // bodies sent to the site are read and dropped
    return MHD_YES;
  }
  if (exchange->kind == Exchange::Kind::site) {
    // Revalidations name the copy the web view holds; a match is answered without decoding.
    const char* if_none_match =
        mhd().lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
    site_store::SiteResponse answer = state->handler->handle(
        exchange->request.url, if_none_match ? std::optional<std::string_view>(if_none_match) : std::nullopt);
    if (!state->options.page_link_header.empty() && is_page(answer)) {
      answer.headers.emplace_back("Link", state->options.page_link_header);
    }
    const int status = answer.status;
    const MHD_Result queued = queue_answer(connection, std::move(answer), false);
    if (state->options.on_site_request) state->options.on_site_request(exchange->request.url, status);
    return queued;
  }
  if (exchange->too_large) return queue_answer(connection, plain(413, kTooLarge), true);
  if (!exchange->dispatched) return state->dispatch_route(exchange, connection);

  // Resumed: the route has answered.
  std::optional<site_store::SiteResponse> answer;
  {
    std::lock_guard lock(state->gate->mutex);
    answer = std::move(exchange->answer);
  }
  if (!answer) return MHD_NO;  // cannot happen: a connection is resumed only with an answer
  return queue_answer(connection, std::move(*answer), false);
}

MHD_Result SiteProxyServer::State::dispatch_route(const std::shared_ptr<Exchange>& exchange,
                                                  MHD_Connection* connection) {
  exchange->dispatched = true;
  connections->enter(tracked(connection), ConnectionTracker::Phase::answering);
  mhd().get_connection_values(connection, MHD_HEADER_KIND, collect_header, &exchange->request.headers);
  {
    std::lock_guard lock(gate->mutex);
    gate->waiting.insert(exchange);
  }
  mhd().suspend_connection(connection);
  // The route may answer on this thread or any other, now or later.
  std::weak_ptr<Exchange> weak = exchange;
  exchange->request.client_gone = [gate = gate, weak]() {
    std::shared_ptr<Exchange> held = weak.lock();
    if (!held) return true;
    std::lock_guard lock(gate->mutex);
    if (!held->open || !gate->waiting.count(held)) return true;
    const MHD_ConnectionInfo* info = mhd().get_connection_info(held->connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return false;
    // A closed connection reads as end of stream; a live one has nothing to read or a
    // pipelined next request.
    char next = 0;
    const ssize_t got = recv(info->connect_fd, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  };
  (*exchange->route)(std::move(exchange->request), [gate = gate, weak](site_store::SiteResponse answer) {
    std::shared_ptr<Exchange> exchange = weak.lock();
    if (!exchange) return;
    std::lock_guard lock(gate->mutex);
    if (!exchange->open || gate->waiting.erase(exchange) == 0) return;  // closed meanwhile, or answered twice
    exchange->answer = std::move(answer);
    mhd().resume_connection(exchange->connection);
  });
  return MHD_YES;
}

void SiteProxyServer::State::on_connection(void* raw_state, MHD_Connection* connection, void** socket_context,
                                          MHD_ConnectionNotificationCode change) {
  auto* state = static_cast<State*>(raw_state);
  if (change == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info = mhd().get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    const std::optional<uid_t> user = state->options.peer_user ? state->options.peer_user(info->connect_fd)
                                                               : loopback_peer_user(info->connect_fd);
    *socket_context = state->connections->opened(
        info->connect_fd, user ? static_cast<ConnectionTracker::Account>(*user) : ConnectionTracker::kUnknownAccount);
  } else if (*socket_context) {
    state->connections->closed(static_cast<ConnectionTracker::Entry*>(*socket_context));
    *socket_context = nullptr;
  }
}

void SiteProxyServer::State::on_completed(void* raw_state, MHD_Connection* connection, void** slot,
                                          MHD_RequestTerminationCode) {
  auto* state = static_cast<State*>(raw_state);
  state->connections->enter(tracked(connection), ConnectionTracker::Phase::idle);
  auto* held = static_cast<std::shared_ptr<Exchange>*>(*slot);
  if (!held) return;
  {
    std::lock_guard lock(state->gate->mutex);
    (*held)->open = false;
    state->gate->waiting.erase(*held);
  }
  delete held;
  *slot = nullptr;
}

Result<std::unique_ptr<SiteProxyServer>> SiteProxyServer::start(const site_store::SiteRequestHandler& handler,
                                                                std::string app_host) {
  SiteProxyOptions options;
  options.app_host = std::move(app_host);
  return start(handler, std::move(options));
}

Result<std::unique_ptr<SiteProxyServer>> SiteProxyServer::start(const site_store::SiteRequestHandler& handler,
                                                                SiteProxyOptions options) {
  if (const auto& library = microhttpd_library(); !library) {
    return Error{"cannot listen on 127.0.0.1: " + library.error().message};
  }
  auto state = std::make_unique<State>();
  state->handler = &handler;
  state->options = std::move(options);
  state->connections = std::make_unique<ConnectionTracker>(state->options.waiting_connection_limit,
                                                           state->options.request_deadline);

  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  loopback.sin_port = 0;
  state->daemon = mhd().start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      &State::on_request, state.get(),                                              //
      MHD_OPTION_SOCK_ADDR, &loopback,                                              //
      MHD_OPTION_THREAD_POOL_SIZE, kServerThreads,                                  //
      MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,                                //
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(state->options.idle_timeout.count()),  //
      MHD_OPTION_NOTIFY_COMPLETED, &State::on_completed, state.get(),               //
      MHD_OPTION_NOTIFY_CONNECTION, &State::on_connection, state.get(),             //
      MHD_OPTION_UNESCAPE_CALLBACK, &keep_escapes, nullptr,                         //
      MHD_OPTION_END);
  if (!state->daemon) return Error{"cannot listen on 127.0.0.1: the HTTP server did not start"};
  const MHD_DaemonInfo* info = mhd().get_daemon_info(state->daemon, MHD_DAEMON_INFO_BIND_PORT);
  state->port = info ? info->port : 0;
  return std::unique_ptr<SiteProxyServer>(new SiteProxyServer(std::move(state)));
}

SiteProxyServer::SiteProxyServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

SiteProxyServer::~SiteProxyServer() {
  {
    // Requests still waiting for a route are answered 503 now; a route that answers later
    // finds its request gone.
    std::lock_guard lock(state_->gate->mutex);
    for (const auto& exchange : state_->gate->waiting) {
      exchange->answer = plain(503, "503 Service Unavailable: the reader is closing\n");
      mhd().resume_connection(exchange->connection);
    }
    state_->gate->waiting.clear();
  }
  mhd().stop_daemon(state_->daemon);
}

std::uint16_t SiteProxyServer::port() const { return state_->port; }

std::size_t SiteProxyServer::connections_closed_by_limits() const { return state_->connections->closed_by_limit(); }

std::string SiteProxyServer::proxy_url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

}  // namespace vellomira::shell
