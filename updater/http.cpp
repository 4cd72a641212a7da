/*
 * Runs HTTP GETs on one background thread through libcurl's multi interface and reports each
 * outcome through a callback. http_get_async() builds a Request on the caller's thread, prepare()
 * sets up its easy handle, and HttpIo takes ownership of it through a locked queue. From then on
 * the I/O thread drives it: libcurl calls on_header, on_body and on_progress, which work on the
 * shared Transfer, and finish() turns the result into the `done` call. A request that fails before
 * it is queued gets its `done` on the caller's thread instead.
 */
#include "updater/http.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "updater/curl_library.h"
#include "updater/test_overrides.h"
#include "updater/url.h"

namespace vellomira::updater {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as much of `b` as `a` is long. The casts
  // matter for bytes above 0x7F: std::tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The result is a view into the caller's text and lives no longer than that text. Line ends are
// cut at the back only, where a header line carries its CRLF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// State the libcurl callbacks share during one request. `handler` and `too_large_message` point
// into the Request that holds this struct, so that Request must not move while the transfer runs.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  HttpResponse response;
  const HttpBodyHandler* handler = nullptr;
  bool head_done = false;
  std::string status_line;  // the latest, so the final response's after a redirect or a 1xx
  // Counts body bytes even when a handler takes them, so the limit holds although nothing is
  // stored here.
  std::uint64_t received = 0;
  std::uint64_t max_body = kMaxBodyBytes;
  const std::string* too_large_message = nullptr;
  std::optional<std::string> failure;  // why a callback of ours ended the transfer
};

// libcurl answers the status code and the fields; only the reason phrase, which it does not
// keep, is read from the status line ("HTTP/1.1 404 Not Found"; HTTP/2 sends none).
std::string reason_phrase(std::string_view status_line) {
  // Drops two fields: "HTTP/1.1 404 Not Found" becomes "404 Not Found", then "Not Found". A line
  // with no second space gives an empty phrase.
  for (int field = 0; field < 2; ++field) {
    const std::size_t space = status_line.find(' ');
    if (space == std::string_view::npos) return "";
    status_line.remove_prefix(space + 1);
  }
  return std::string(trim(status_line));
}

HttpHead read_head(const Transfer& t) {
  HttpHead head;
  t.curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &head.status);
  head.reason = reason_phrase(t.status_line);
  curl_header* length = nullptr;
  // Index 0 takes the first such field, and -1 asks for the last response of a redirect chain. The
  // value belongs to the easy handle, so it is copied.
  if (t.curl->easy_header(t.easy, "Content-Length", 0, CURLH_HEADER, -1, &length) == CURLHE_OK)
    head.content_length = std::string(length->value);
  return head;
}

bool declared_too_large(const HttpHead& head, std::uint64_t limit) {
  if (!head.content_length) return false;
  std::uint64_t declared = 0;
  const std::string& text = *head.content_length;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), declared);
  // With a limit of 536870912, a declared 536870913 is too large and 536870912 is not. A number
  // that does not fit 64 bits counts as too large; text that is no number passes, and on_body()
  // still counts what arrives.
  return ec == std::errc::result_out_of_range || (ec == std::errc() && declared > limit);
}

// Runs the caller's callback; anything it throws ends the transfer with its message.
template <class Callback>
bool run_guarded(Transfer& t, Callback&& callback) {
  // The callbacks are called from libcurl's C code, which an exception must not unwind through, so
  // it is caught here and kept as text for finish().
  try {
    callback();
    return true;
  } catch (const std::exception& error) {
    t.failure = std::string("Download failed: ") + error.what();
  } catch (...) {
    t.failure = "Download failed";
  }
  return false;
}

// Runs once the response head is complete: at the first body bytes, or at the end. False
// when the transfer must end: a declared length over the limit, or a callback that threw.
bool complete_head(Transfer& t) {
  if (t.head_done) return true;
  // Set before the checks, so on_head cannot run twice for the same head, even if it throws. A
  // failure is remembered in t.failure, not in this flag.
  t.head_done = true;
  t.response.head = read_head(t);
  // An error answer is not refused for its declared length: on_head still gets to see its status,
  // and the count in on_body() bounds what is read.
  const bool success = t.response.head.status >= 200 && t.response.head.status <= 299;
  if (success && declared_too_large(t.response.head, t.max_body)) {
    t.failure = *t.too_large_message;
    return false;
  }
  if (t.handler && t.handler->on_head) return run_guarded(t, [&] { t.handler->on_head(t.response.head); });
  return true;
}

// libcurl passes one complete header line per call and ends the transfer if the returned count
// differs from what it gave.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  // A status line opens a new head. After a 302 followed by a 200, the head is read afresh for the
  // 200 and the 302's phrase is overwritten.
  if (line.starts_with("HTTP/")) {
    t->status_line = std::string(line);
    t->head_done = false;
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!complete_head(*t)) return 0;  // libcurl ends the transfer
  t->received += n;
  // Checked before the chunk is stored or passed on, so neither the body nor the handler ever gets
  // bytes past the limit. A body of exactly max_body bytes is accepted.
  if (t->received > t->max_body) {
    t->failure = *t->too_large_message;
    return 0;
  }
  // Appending is guarded as well, since running out of memory throws. Returning 0 instead of n
  // makes libcurl stop.
  if (!t->handler) return run_guarded(*t, [&] { t->response.body.append(data, n); }) ? n : 0;
  // A handler with on_head alone lets the body be counted and dropped.
  if (!t->handler->on_chunk) return n;
  return run_guarded(*t, [&] { t->handler->on_chunk(std::string_view(data, n)); }) ? n : 0;
}

}  // namespace

bool has_header(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

Status require_https(std::string_view url) {
  auto parsed = parse_url(url);
  // An address that does not parse keeps the parser's own error and is not reported as
  // InsecureDownload.
  if (!parsed) return parsed.error();
  if (parsed->scheme != "https") return make_error(ErrorKind::InsecureDownload, kInsecureDownloadMessage);
  return {};
}

Status validate_proxy(std::string_view proxy) {
  auto url = parse_url(proxy);
  // The parser's error is refiled as Http, with a prefix that tells it apart from a fault in the
  // request's address.
  if (!url) return make_error(ErrorKind::Http, "invalid proxy URL: " + url.error().message);
  static const char* const kSchemes[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
  if (std::find(std::begin(kSchemes), std::end(kSchemes), url->scheme) == std::end(kSchemes))
    return make_error(ErrorKind::Http, "unsupported proxy scheme `" + url->scheme + "`");
  return {};
}

namespace {

// One request in flight: the easy handle and everything it points into.
struct Request {
  // The easy handle holds raw pointers to this object, its transfer, header list and error buffer,
  // so a Request stays at one heap address and only its unique_ptr is passed along.
  std::string url;
  HttpOptions options;
  HttpBodyHandler handler;
  bool has_handler = false;
  HttpDone done;
  const CurlLibrary* curl = nullptr;
  // Both deleters are null until prepare() takes them from the loaded library; a unique_ptr does
  // not call its deleter while it holds null.
  std::unique_ptr<CURL, void (*)(CURL*)> easy{nullptr, nullptr};
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> list{nullptr, nullptr};
  Transfer transfer;
  char errbuf[CURL_ERROR_SIZE] = {0};
  // Starts at construction, so the head limit also covers time spent in the queue and in
  // redirects.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> body_started;
};

std::string timed_out_message(std::chrono::milliseconds limit, curl_off_t received) {
  // The message names the limit, not the time that really passed: a limit of 5000 ms and 1024
  // bytes give "Operation timed out after 5000 milliseconds with 1024 bytes received".
  return "Operation timed out after " + std::to_string(limit.count()) + " milliseconds with " +
         std::to_string(received) + " bytes received";
}

// Called by libcurl about once a second, and on progress: enforces the two limits.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* request = static_cast<Request*>(user);
  const auto now = std::chrono::steady_clock::now();
  // head_done turns true at the first body bytes, not at the blank line after the headers, so the
  // head limit runs until then.
  if (!request->transfer.head_done) {
    if (request->options.head_timeout && now - request->started > *request->options.head_timeout) {
      request->transfer.failure = timed_out_message(*request->options.head_timeout, received);
      // A non-zero return makes libcurl abort the transfer; finish() then prefers the stored
      // message to libcurl's own.
      return 1;
    }
    return 0;
  }
  // The body clock starts at the first progress call that finds the head complete, which may be a
  // little after the first bytes.
  if (!request->body_started) request->body_started = now;
  if (request->options.body_timeout && now - *request->body_started > *request->options.body_timeout) {
    request->transfer.failure = timed_out_message(*request->options.body_timeout, received);
    return 1;
  }
  return 0;
}

Status prepare(Request& r, const Headers& headers) {
  const CurlLibrary& curl = *r.curl;
  r.easy = {curl.easy_init(), curl.easy_cleanup};
  if (!r.easy) return make_error(ErrorKind::Http, "failed to create an HTTP client");
  CURL* h = r.easy.get();
  for (const auto& [name, value] : headers) {
    // Like any HTTP client, refuse what would split or end the header block.
    const bool name_ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      // Accepts visible ASCII without separators: "X-Id" passes, while "X Id" and "X:Id" are
      // refused.
      return c > 0x20 && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
    });
    if (!name_ok) return make_error(ErrorKind::Http, "invalid HTTP header name `" + name + "`");
    // The explicit length of 3 is needed because a plain literal would end at its NUL, and NUL
    // must be searched for too.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return make_error(ErrorKind::Http, "invalid HTTP header value for `" + name + "`");
    // libcurl sends a header with an empty value only when it is written "Name;". The form "Name:"
    // would remove the header instead.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    // On failure the append returns null and leaves the old list intact, still owned by r.list.
    // Only after success is the old pointer released, since the new list contains it.
    curl_slist* next = curl.slist_append(r.list.get(), line.c_str());
    if (!next) return make_error(ErrorKind::Http, "out of memory");
    (void)r.list.release();
    r.list = {next, curl.slist_free_all};
  }
  r.transfer.curl = r.curl;
  r.transfer.easy = h;
  r.transfer.handler = r.has_handler ? &r.handler : nullptr;
  const HttpOptions& options = r.options;
  r.transfer.max_body = options.max_body_bytes;
  r.transfer.too_large_message = &options.too_large_message;
  if (options.https_only) {
    if (auto ok = require_https(r.url); !ok) return ok;
  }
  // An HTTP client: no other protocol, not even through a redirect.
  const char* protocols = options.https_only ? "https" : "http,https";

  curl.easy_setopt(h, CURLOPT_URL, r.url.c_str());
  curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, r.list.get());
  if (!options.user_agent.empty()) curl.easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for its time-outs, which does not suit a process with several
  // threads.
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Every request on its own connection, as with a fresh client: the multi handle would
  // otherwise reuse connections across requests with other proxy or TLS settings.
  curl.easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl.easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, r.errbuf);
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &r.transfer);
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &r.transfer);
  curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, options.accept_invalid_certs ? 0L : 1L);
  // 2 requires the certificate to match the host name. Accepting invalid certificates drops this
  // check too, while accepting host names alone leaves the certificate chain verified.
  curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, options.accept_invalid_certs || options.accept_invalid_hostnames ? 0L : 2L);
  if (const auto anchors = test_overrides().trust_anchors) {
    curl.easy_setopt(h, CURLOPT_CAINFO, anchors->c_str());  // libcurl keeps its own copy
    // Cleared so that a default certificate directory adds no further roots to the given ones.
    curl.easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  // libcurl's own time-out serves both the caller's and the deadline: the earlier one.
  std::optional<std::chrono::milliseconds> whole = options.timeout;
  // With a timeout of 60000 ms and a deadline of 30000 ms, 30000 is used. A deadline alone is used
  // as it is, and with neither no limit is set here.
  if (options.deadline && (!whole || *options.deadline < *whole)) whole = options.deadline;
  if (whole) curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(whole->count()));
  if (options.connect_timeout)
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout->count()));
  if (options.low_speed_bytes > 0 && options.low_speed_window.count() > 0) {
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.low_speed_bytes));
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_window.count()));
  }
  if (options.head_timeout || options.body_timeout) {
    // Progress calls are off by default in libcurl; without this line on_progress() would not run
    // and neither limit would apply.
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, &r);
  }
  // no_proxy wins over a given proxy, and "*" matches every host. With neither option set, libcurl
  // may still take a proxy from the environment.
  if (options.no_proxy) {
    curl.easy_setopt(h, CURLOPT_PROXY, "");
    curl.easy_setopt(h, CURLOPT_NOPROXY, "*");
  } else if (options.proxy) {
    if (auto ok = validate_proxy(*options.proxy); !ok) return ok;
    curl.easy_setopt(h, CURLOPT_PROXY, options.proxy->c_str());
  }
  return {};
}

void finish(Request& r, CURLcode rc) {
  if (rc != CURLE_OK) {
    // The address itself was checked before the request: only a redirect can lead here.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && r.options.https_only && !r.transfer.failure)
      return r.done(make_error(ErrorKind::InsecureDownload, kInsecureRedirectMessage));
    // The most specific reason wins: our own callback's message, then the detail in errbuf, then
    // libcurl's general text for the code.
    std::string message = r.transfer.failure ? *r.transfer.failure
                          : r.errbuf[0]          ? std::string(r.errbuf)
                                                 : r.curl->easy_strerror(rc);
    r.done(make_error(ErrorKind::Http, std::move(message)));
    return;
  }
  // A response without a body, such as a 204, has not reached on_body(), so its head is completed
  // here and on_head still runs before `done`.
  if (!complete_head(r.transfer)) return r.done(make_error(ErrorKind::Http, *r.transfer.failure));
  r.done(std::move(r.transfer.response));
}

// The one thread that waits on the network for every request of the process.
class HttpIo {
 public:
  // Only after curl_library() has answered with the library.
  static HttpIo& shared(const CurlLibrary& curl) {
    static HttpIo* io = [&curl] {
      auto* made = new HttpIo(curl);  // never destroyed: requests may be in flight at exit
      // Published only after construction, so a concurrent cancel() sees either null or an object
      // ready to be woken.
      started().store(made);
      return made;
    }();
    return *io;
  }
  // The I/O thread, if it has been started: a token cancelled before any request has
  // nothing to wake.
  static HttpIo* if_started() { return started().load(); }

  void submit(std::unique_ptr<Request> request) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(request));
    }
    // Wakes the thread after the lock is released. This is a multi call libcurl allows from other
    // threads, and a wake-up sent before the poll starts makes that poll return at once.
    curl_.multi_wakeup(multi_);
  }

  void wake() { curl_.multi_wakeup(multi_); }

 private:
  explicit HttpIo(const CurlLibrary& curl) : curl_(curl), multi_(curl.multi_init()) {
    // Started in the constructor body, when all members, including those declared last, are
    // already initialised.
    std::thread([this] { run(); }).detach();
  }

  static std::atomic<HttpIo*>& started() {
    static std::atomic<HttpIo*> io{nullptr};
    return io;
  }

  // Runs a request's completion; this thread serves every request of the process, so a
  // completion that throws is reported, never allowed to end it.
  template <class Completion>
  static void complete(Completion&& completion) {
    try {
      completion();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[Updater] a request's completion failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "[Updater] a request's completion failed\n");
    }
  }

  // Takes every cancelled request out of the transfer, which closes its connection.
  void drop_cancelled() {
    for (auto it = active_.begin(); it != active_.end();) {
      const auto& cancel = it->second->options.cancel;
      if (!cancel || !cancel->cancelled()) {
        ++it;
        continue;
      }
      // Ownership leaves the map before the entry is erased, so the easy handle is still alive
      // when it is removed from the multi handle. The request is freed after its `done` has run.
      std::unique_ptr<Request> request = std::move(it->second);
      it = active_.erase(it);
      curl_.multi_remove_handle(multi_, request->easy.get());
      complete([&] { request->done(make_error(ErrorKind::Cancelled, kCancelledMessage)); });
    }
  }

  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Request>> fresh;
      {
        std::lock_guard lock(mutex_);
        // The swap keeps the lock short: submitters do not wait while handles are added or
        // callbacks run.
        fresh.swap(incoming_);
      }
      for (auto& request : fresh) {
        // Read before the request is moved into the map, where the same pointer serves as the key.
        CURL* easy = request->easy.get();
        curl_.multi_add_handle(multi_, easy);
        active_.emplace(easy, std::move(request));
      }
      int running = 0;
      curl_.multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_.multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = active_.find(message->easy_handle);
        if (it == active_.end()) continue;
        std::unique_ptr<Request> request = std::move(it->second);
        active_.erase(it);
        // Copied out first, because removing the handle invalidates `message`. The easy handle
        // itself lives on in `request`, so finish() can still read the response head from it.
        const CURLcode rc = message->data.result;
        curl_.multi_remove_handle(multi_, request->easy.get());
        complete([&] { finish(*request, rc); });
      }
      // Runs after the finished transfers are delivered, so a request that completed in this round
      // reports its result even if it was cancelled meanwhile.
      drop_cancelled();
      // Sleeps until there is network activity, a wake-up or a due libcurl timer, and for one
      // second at most.
      curl_.multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  const CurlLibrary& curl_;
  CURLM* multi_;
  // Guards incoming_ alone. active_ needs no lock because only the I/O thread uses it.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Request>> incoming_;
  std::map<CURL*, std::unique_ptr<Request>> active_;
};

}  // namespace

void CancelToken::cancel() {
  // The flag is set before the wake-up, so the woken thread finds it in drop_cancelled().
  cancelled_.store(true);
  if (HttpIo* io = HttpIo::if_started()) io->wake();
}

void http_get_async(std::string url, Headers headers, HttpOptions options, HttpBodyHandler handler, HttpDone done) {
  auto library = curl_library();
  if (!library) return done(library.error());
  auto request = std::make_unique<Request>();
  request->curl = *library;
  request->url = std::move(url);
  request->options = std::move(options);
  // Must be worked out before `handler` is moved from on the next line. Without either callback,
  // the body is collected in the response.
  request->has_handler = static_cast<bool>(handler.on_head) || static_cast<bool>(handler.on_chunk);
  request->handler = std::move(handler);
  request->done = std::move(done);
  // Runs once the fields are in their final place, since prepare() hands libcurl pointers to them.
  if (auto ok = prepare(*request, headers); !ok) {
    request->done(ok.error());
    return;
  }
  HttpIo::shared(**library).submit(std::move(request));
}

std::string status_text(long status, std::string_view server_reason) {
  static const std::pair<long, const char*> kReasons[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
      {203, "Non Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
      {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
      {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
      {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
      {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
      {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
      {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
      {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
      {511, "Network Authentication Required"}};
  for (const auto& [code, text] : kReasons) {
    // A listed code ignores the server's wording: 404 with "Nope" still gives "404 Not Found". For
    // an unlisted 599, the phrase "Busy" gives "599 Busy", and an empty one "599 <unknown status
    // code>".
    if (code == status) return std::to_string(status) + " " + text;
  }
  if (!server_reason.empty()) return std::to_string(status) + " " + std::string(server_reason);
  return std::to_string(status) + " <unknown status code>";
}

}  // namespace vellomira::updater
