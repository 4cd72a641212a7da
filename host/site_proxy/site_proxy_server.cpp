/*
 * Turns requests sent to a local proxy port into calls on the site handler. start creates the
 * State, launches serve on its own thread and blocks on a promise until the port is listening or
 * listening has failed. From then on handle_request runs on that thread: it checks the address,
 * rebuilds the URL, asks the handler and passes the answer on. The handler is therefore called
 * from the server thread, not from the thread that called start.
 */
#include "host/site_proxy/site_proxy_server.h"

#include <libsoup/soup.h>

#include <future>
#include <thread>

namespace vellomira::host {

// Shared between the owner and the server thread without a lock. This works because the fields are
// filled in before the thread starts, except port, which serve writes before it fulfils the
// promise that start waits for.
struct SiteProxyServer::State {
  const site_store::SiteRequestHandler* handler = nullptr;
  std::string app_host;
  std::uint16_t port = 0;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
};

namespace {

constexpr char kRefusal[] = "403 Forbidden: this proxy serves only the reader's own pages\n";

void answer_forbidden(SoupServerMessage* msg) {
  soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
  // The text is a constant that outlives every message, so libsoup may use it without a copy. The
  // length leaves out the terminating NUL.
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC, kRefusal,
                                   sizeof kRefusal - 1);
}

// True when the request names the app origin: plain http, the app host, port 80 or none.
bool is_app_origin(GUri* uri, const std::string& app_host) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const int port = g_uri_get_port(uri);
  return scheme && g_ascii_strcasecmp(scheme, "http") == 0 && host &&
         g_ascii_strcasecmp(host, app_host.c_str()) == 0 && (port == -1 || port == 80);
}

void handle_request(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
  const auto* state = static_cast<const SiteProxyServer::State*>(data);
  GUri* uri = soup_server_message_get_uri(msg);
  // The null test must stay ahead of is_app_origin, which reads the URI without checking it.
  if (std::string_view(soup_server_message_get_method(msg)) == SOUP_METHOD_CONNECT || !uri ||
      !is_app_origin(uri, state->app_host)) {
    answer_forbidden(msg);
    return;
  }

  // Hand the handler the URL exactly as the page sees it: origin without a port, then the
  // path and query still percent-encoded.
  std::string url = state->handler->app_origin();
  const char* path = g_uri_get_path(uri);
  // An empty path becomes "/", so an address with ?q=1 straight after the host reaches the handler
  // as the origin followed by "/?q=1".
  url += (path && *path) ? path : "/";
  if (const char* query = g_uri_get_query(uri)) url.append("?").append(query);

  // Held on the heap because libsoup sends the body after this function has returned.
  auto response = std::make_unique<site_store::SiteResponse>(state->handler->handle(url));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  bool typed = false;
  for (const auto& [name, value] : response->headers) {
    // Replacing rather than appending means that if the handler lists a name twice, the last value
    // wins.
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
    typed = typed || g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0;
  }
  // Module scripts and WebAssembly refuse untyped answers.
  if (!typed) soup_message_headers_replace(headers, "Content-Type", "application/octet-stream");
  soup_server_message_set_status(msg, static_cast<guint>(response->status), nullptr);

  // The body moves into the GBytes without a copy.
  site_store::SiteResponse* owned = response.release();
  GBytes* body = g_bytes_new_with_free_func(owned->body.data(), owned->body.size(),
                                            [](gpointer p) { delete static_cast<site_store::SiteResponse*>(p); },
                                            owned);
  soup_message_body_append_bytes(soup_server_message_get_response_body(msg), body);
  // The message body keeps its own reference, so this drops only the local one. The response is
  // deleted when the last reference goes.
  g_bytes_unref(body);
}

// The server thread: owns the main context, the server and the loop.
void serve(SiteProxyServer::State* state, std::promise<std::string> started) {
  // Must come before the server is created and listens, so that its sources attach to this
  // context. On the global default context they would not be run by this loop.
  g_main_context_push_thread_default(state->context);
  SoupServer* server = soup_server_new("server-header", "vellomira", nullptr);
  soup_server_add_handler(server, nullptr, handle_request, state, nullptr);

  GError* error = nullptr;
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = std::string("cannot listen on 127.0.0.1: ") + error->message;
    g_error_free(error);
    g_object_unref(server);
    g_main_context_pop_thread_default(state->context);
    started.set_value(message);
    return;
  }
  GSList* uris = soup_server_get_uris(server);
  state->port = uris ? static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // An empty string means success. It is sent only after port is written, because start returns on
  // it and port() may be read at once.
  started.set_value({});

  g_main_loop_run(state->loop);

  soup_server_disconnect(server);
  g_object_unref(server);
  g_main_context_pop_thread_default(state->context);
}

}  // namespace

std::variant<std::unique_ptr<SiteProxyServer>, std::string> SiteProxyServer::start(
    const site_store::SiteRequestHandler& handler, std::string app_host) {
  auto state = std::make_unique<State>();
  state->handler = &handler;
  state->app_host = std::move(app_host);
  state->context = g_main_context_new();
  state->loop = g_main_loop_new(state->context, FALSE);

  std::promise<std::string> started;
  std::future<std::string> failure = started.get_future();
  // The raw pointer stays good when the unique_ptr is later moved into the server object, since
  // the State itself does not move.
  state->thread = std::thread(serve, state.get(), std::move(started));
  std::string error = failure.get();
  if (!error.empty()) {
    state->thread.join();
    g_main_loop_unref(state->loop);
    g_main_context_unref(state->context);
    return error;
  }
  return std::unique_ptr<SiteProxyServer>(new SiteProxyServer(std::move(state)));
}

SiteProxyServer::SiteProxyServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

SiteProxyServer::~SiteProxyServer() {
  // The quit is queued as work for the loop rather than called directly: a quit that arrived
  // before g_main_loop_run had begun would be lost, and the join would hang. The destructor must
  // not run on the server thread, which cannot join itself.
  g_main_context_invoke(
      state_->context, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  state_->thread.join();
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

std::uint16_t SiteProxyServer::port() const { return state_->port; }

std::string SiteProxyServer::proxy_url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

}  // namespace vellomira::host
