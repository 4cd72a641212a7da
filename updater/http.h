#pragma once
// One HTTP GET through libcurl, with the options the update requests need.

#include <chrono>
#include <cstdint>
#include <functional>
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

struct HttpOptions {
  std::string user_agent;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  std::optional<std::chrono::milliseconds> timeout;
  // Separate limits: until the response head is complete, and for reading the body.
  std::optional<std::chrono::milliseconds> head_timeout;
  std::optional<std::chrono::milliseconds> body_timeout;
  std::optional<std::string> proxy;  // validated by validate_proxy()
  bool no_proxy = false;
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
