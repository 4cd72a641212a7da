// The app-origin proxy, over loopback with a real HTTP client (libcurl).
#include <arpa/inet.h>
#include <brotli/encode.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "host/site_proxy/site_proxy_server.h"
#include "site_store/asset_store.h"
#include "site_store/asset_table.h"
#include "site_store/site_request_handler.h"

namespace vellomira::host {
namespace {

const std::string kOrigin = "http://vellomira.localhost";
const std::string kHome = "<!DOCTYPE html><html><body>home</body></html>";
const std::string kScript = "console.log('site script');\n";

// The buffer is sized for the worst case. `size` goes in as the capacity and comes out as the
// length written, so the string is cut to it afterwards.
std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Bodies are stored compressed under paths with a leading slash. Without the home page the lookup
// has no last resort, which is how the error test gets a missing asset.
site_store::AssetStore make_store(bool with_home) {
  std::map<std::string, std::string, std::less<>> streams;
  if (with_home) streams["/index.html"] = brotli(kHome);
  streams["/static/app.js"] = brotli(kScript);
  return site_store::AssetStore(std::make_unique<const site_store::MapAssetTable>(std::move(streams)));
}

// `code` tells whether the transfer itself worked, `status` what the server answered. A 403 is
// still CURLE_OK, so tests check both.
struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  long connect_status = 0;  // for CONNECT
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names

  // A missing header and an empty one both give "", so comparing with "" also covers absence.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// Requests go to the proxy with the full address, so the client does not have to resolve the
// application's host name. A failed transfer still returns a reply, with the reason in `code`.
Reply fetch(const std::string& url, const std::string& proxy, bool tunnel = false) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");  // ignore any no_proxy of the environment
  // With tunnelling on, libcurl sends CONNECT first and the target request only if that is
  // accepted.
  curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, tunnel ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  // The plus turns the lambda into a plain function pointer, which a variadic function such as
  // curl_easy_setopt needs. Returning anything but the full byte count would abort the transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // libcurl passes one header line per call. "Content-Type: text/html\r\n" is stored as
  // content-type with the value text/html. The status line has no colon and is skipped, and only
  // the first colon splits, so addresses in values stay whole.
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    std::string line(data, size * n);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // For an empty value nothing is found, npos + 1 wraps to 0, and the whole remainder is
      // erased.
      value.erase(value.find_last_not_of("\r\n ") + 1);
      (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
    }
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  reply.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &reply.connect_status);
  curl_easy_cleanup(curl);
  return reply;
}

// Tests call start() themselves, because the choice of store differs between them, and must do so
// before proxy(), which dereferences the server.
class SiteProxyTest : public ::testing::Test {
 protected:
  void start(bool with_home = true) {
    store_ = std::make_unique<site_store::AssetStore>(make_store(with_home));
    handler_ = std::make_unique<site_store::SiteRequestHandler>(*store_, kOrigin);
    auto started = SiteProxyServer::start(*handler_, "vellomira.localhost");
    // The streamed std::get is evaluated only on failure, when the variant does hold the error
    // text.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SiteProxyServer>>(started)) << std::get<std::string>(started);
    server_ = std::move(std::get<0>(started));
  }
  std::string proxy() const { return server_->proxy_url(); }

  // Each member is built from the one above it. Members are destroyed in reverse order, so the
  // server goes first, then the handler and the store; keep this order.
  std::unique_ptr<site_store::AssetStore> store_;
  std::unique_ptr<site_store::SiteRequestHandler> handler_;
  std::unique_ptr<SiteProxyServer> server_;
};

TEST_F(SiteProxyTest, ListensOnLoopbackOnAnAssignedPort) {
  start();
  EXPECT_GT(server_->port(), 0);
  EXPECT_EQ(proxy(), "http://127.0.0.1:" + std::to_string(server_->port()));
}

TEST_F(SiteProxyTest, ServesTheAppOriginWithItsHeaders) {
  start();
  struct Case {
    std::string url;
    std::string body;
    std::string type;
  };
  const Case cases[] = {
      {kOrigin + "/", kHome, "text/html"},
      {kOrigin, kHome, "text/html"},
      {kOrigin + ":80/", kHome, "text/html"},  // the default port written out
      {kOrigin + "/static/app.js", kScript, "text/javascript"},
      {kOrigin + "/static/app.js?v=2", kScript, "text/javascript"},      // query ignored
      {kOrigin + "/static/app%2Ejs", kScript, "text/javascript"},        // still encoded on arrival
      {"http://VELLOMIRA.localhost/static/app.js", kScript, "text/javascript"},  // host names ignore case
      {kOrigin + "/no/such/page", kHome, "text/html"},                   // the chain ends on the home page
  };
  // Each address must arrive at the handler as the same site: a written-out port 80, an upper-case
  // host, a query or %2E for the dot changes nothing. The bodies are compared in plain form
  // although the store holds them compressed.
  for (const Case& c : cases) {
    const Reply reply = fetch(c.url, proxy());
    ASSERT_EQ(reply.code, CURLE_OK) << c.url;
    EXPECT_EQ(reply.status, 200) << c.url;
    EXPECT_EQ(reply.body, c.body) << c.url;
    EXPECT_EQ(reply.header("content-type"), c.type) << c.url;
    EXPECT_EQ(reply.header("access-control-allow-origin"), kOrigin) << c.url;
    EXPECT_EQ(reply.header("content-security-policy"), "") << c.url;
  }
}

TEST_F(SiteProxyTest, RefusesEveryOtherHostAndPortWithATyped403) {
  start();
  // Host and port must both match exactly. The list includes the right host with other ports, the
  // proxy's own address, and names that merely begin or end with the right host.
  for (const std::string& url :
       {std::string("http://example.com/"), kOrigin + ":8080/", kOrigin + ":443/", std::string("http://localhost/"),
        "http://127.0.0.1:" + std::to_string(server_->port()) + "/", std::string("http://vellomira.localhost.evil/"),
        std::string("http://sub.vellomira.localhost/")}) {
    const Reply reply = fetch(url, proxy());
    ASSERT_EQ(reply.code, CURLE_OK) << url;
    EXPECT_EQ(reply.status, 403) << url;
    EXPECT_NE(reply.header("content-type"), "") << url;
    EXPECT_EQ(reply.body.find("home"), std::string::npos) << url;
  }
}

TEST_F(SiteProxyTest, RefusesTunnels) {
  start();
  const Reply reply = fetch("https://vellomira.localhost/", proxy(), /*tunnel=*/true);
  // A refused CONNECT makes the transfer fail, so the 403 is found in the connect status and not
  // in the ordinary one.
  EXPECT_NE(reply.code, CURLE_OK);
  EXPECT_EQ(reply.connect_status, 403);
}

TEST_F(SiteProxyTest, ForwardsNothing) {
  start();
  // A loopback server that would see any forwarded request.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Zero initialisation leaves the port at 0, which lets the system pick a free one; getsockname
  // below reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  for (const std::string& url : {"http://127.0.0.1:" + port + "/", "http://localhost:" + port + "/x"}) {
    EXPECT_EQ(fetch(url, proxy()).status, 403) << url;
  }
  pollfd waiting{listener, POLLIN, 0};
  // The listener never accepts, but a connection waiting in its queue would make it readable. A
  // result of 0 means that 300 ms passed without one.
  EXPECT_EQ(poll(&waiting, 1, 300), 0) << "the proxy connected to the target";
  close(listener);
}

TEST_F(SiteProxyTest, PassesTheHandlersErrorsOnTyped) {
  // The same kind of unknown path gets the home page in the test above; without a home page it
  // ends in an error, whose text names the path without its leading slash.
  start(/*with_home=*/false);
  const Reply reply = fetch(kOrigin + "/missing", proxy());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.header("content-type"), "text/plain");
  EXPECT_EQ(reply.body, "asset not found: missing");
}

TEST_F(SiteProxyTest, StopsCleanly) {
  start();
  // The address is copied first because proxy() cannot be called once the server is gone.
  const std::string url = proxy();
  // Destroying the server must close its listening socket, otherwise the fetch below could still
  // connect.
  server_.reset();
  EXPECT_NE(fetch(kOrigin + "/", url).code, CURLE_OK);  // nobody listens any more
}

}  // namespace
}  // namespace vellomira::host
