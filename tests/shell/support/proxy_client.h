#pragma once
// One HTTP request through a proxy on loopback, made with libcurl as a browser would.
#include <curl/curl.h>

#include <map>
#include <string>
#include <vector>

namespace vellomira::test_support {

struct ProxyRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with POST
  bool tunnel = false;               // ask for a CONNECT tunnel instead
  long timeout_ms = 10000;
};

struct ProxyReply {
  CURLcode code = CURLE_OK;
  long status = 0;
  long connect_status = 0;  // the answer to CONNECT
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names

  // The value of a header, "" when it is absent.
  std::string header(const std::string& name) const;
};

ProxyReply send_through_proxy(const std::string& proxy, const ProxyRequest& request);

// A GET of url through proxy.
ProxyReply get_through_proxy(const std::string& proxy, const std::string& url,
                             const std::vector<std::string>& headers = {});

}  // namespace vellomira::test_support
