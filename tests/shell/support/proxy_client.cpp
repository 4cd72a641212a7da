/*
 * Sends one HTTP request through a proxy on a fresh libcurl handle and gathers the outcome in a
 * ProxyReply. Both callbacks run inside curl_easy_perform and write straight into the reply's body
 * and header map. A failed transfer does not throw: its libcurl code is returned beside whatever
 * had arrived by then.
 */
#include "tests/shell/support/proxy_client.h"

#include <algorithm>
#include <cctype>

namespace vellomira::test_support {
namespace {

// A body can arrive in several pieces, so each is appended. Returning a count other than size * n
// would make libcurl abort the transfer.
size_t append_body(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Called with one header line at a time. The status line and the closing blank line have no colon
// and are skipped; a repeated name keeps its last value.
size_t record_header(char* data, size_t size, size_t n, void* out) {
  std::string line(data, size * n);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // For an empty value the search gives npos, and npos + 1 wraps to 0, so the erase clears the
    // line ending too.
    value.erase(value.find_last_not_of("\r\n ") + 1);
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * n;
}

}  // namespace

std::string ProxyReply::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

ProxyReply send_through_proxy(const std::string& proxy, const ProxyRequest& request) {
  ProxyReply reply;
  CURL* curl = curl_easy_init();
  curl_slist* extra = nullptr;
  for (const std::string& header : request.headers) extra = curl_slist_append(extra, header.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");  // ignore any no_proxy of the environment
  curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, request.tunnel ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout_ms);
  if (request.method == "POST") {
    // libcurl keeps this pointer without copying the bytes, so request.body must stay unchanged
    // until the transfer ends. The explicit size lets a body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  } else if (request.method == "OPTIONS" || request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);  // so the answer is not awaited past its headers
  }
  if (request.method != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, record_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  reply.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &reply.connect_status);
  curl_easy_cleanup(curl);
  // The handle refers to this list during the transfer, so it is freed last.
  curl_slist_free_all(extra);
  return reply;
}

ProxyReply get_through_proxy(const std::string& proxy, const std::string& url,
                             const std::vector<std::string>& headers) {
  ProxyRequest request;
  request.url = url;
  request.headers = headers;
  return send_through_proxy(proxy, request);
}

}  // namespace vellomira::test_support
