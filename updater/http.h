#pragma once
// One HTTP GET through libcurl, with the options the update requests need.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "updater/error.h"

namespace vellomira::updater {

using Headers = std::vector<std::pair<std::string, std::string>>;

bool has_header(const Headers& headers, std::string_view name);  // case-insensitive

// The most a response body may hold, declared or received: far above any real installer.
// A larger one ends the transfer with kBodyTooLargeMessage, so no server can make the
// reader reserve or keep more.
inline constexpr std::uint64_t kMaxBodyBytes = 512ull << 20;
inline constexpr char kBodyTooLargeMessage[] = "Download refused: the response is larger than 512 MiB";

// A download address that is not https, and a redirect of one to an address that is not,
// are refused: the installer and its Desktop copy never travel unencrypted.
inline constexpr char kInsecureDownloadMessage[] = "Download refused: the address does not use https";
inline constexpr char kInsecureRedirectMessage[] =
    "Download refused: redirected to an address that does not use https";
inline constexpr char kCancelledMessage[] = "Download cancelled";

// Ends the transfers it is given to, from any thread: each fails with kCancelledMessage as
// soon as the I/O thread wakes, which cancel() makes it do, and its connection is closed.
class CancelToken {
 public:
  void cancel();
  bool cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

struct HttpOptions {
  std::string user_agent;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  std::optional<std::chrono::milliseconds> timeout;
  // Separate limits: until the response head is complete, and for reading the body.
  std::optional<std::chrono::milliseconds> head_timeout;
  std::optional<std::chrono::milliseconds> body_timeout;
  // The whole transfer, whatever `timeout` asks; until connected; and the slowest average
  // speed kept up over a window (libcurl's own "Operation too slow" message when it is not).
  std::optional<std::chrono::milliseconds> deadline;
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::uint32_t low_speed_bytes = 0;  // 0: no floor
  std::chrono::seconds low_speed_window{0};
  std::optional<std::string> proxy;  // validated by validate_proxy()
  bool no_proxy = false;
  // Only https, for the address and every redirect (kInsecureDownloadMessage and
  // kInsecureRedirectMessage); otherwise http and https.
  bool https_only = false;
  // The largest body taken, declared or received, and the failure's message beyond it.
  std::uint64_t max_body_bytes = kMaxBodyBytes;
  std::string too_large_message = kBodyTooLargeMessage;
  std::shared_ptr<const CancelToken> cancel;
};

struct HttpHead {
  long status = 0;
  std::string reason;                         // the server's reason phrase, may be empty
  std::optional<std::string> content_length;  // raw header value
};

// Called with the response head once it is complete, then with each body chunk. A
// callback that throws ends the transfer, and the error comes back through `done`.
struct HttpBodyHandler {
  std::function<void(const HttpHead&)> on_head;
  std::function<void(std::string_view chunk)> on_chunk;
};

struct HttpResponse {
  HttpHead head;
  std::string body;  // empty when a body handler took the chunks
};

// Nothing when `url` is an https address; kInsecureDownloadMessage otherwise.
Status require_https(std::string_view url);

// A proxy the client would refuse fails here, with the client's message.
Status validate_proxy(std::string_view proxy);

using HttpDone = std::function<void(Expected<HttpResponse>)>;
// One GET without blocking. Transport, TLS and time-out failures come back as
// ErrorKind::Http with libcurl's message. Every request runs on one I/O thread (libcurl's
// multi interface), which also calls `handler` and then `done`. Both must return quickly.
void http_get_async(std::string url, Headers headers, HttpOptions options, HttpBodyHandler handler, HttpDone done);

// "404 Not Found"; unknown codes use the server's phrase.
std::string status_text(long status, std::string_view server_reason);

}  // namespace vellomira::updater
