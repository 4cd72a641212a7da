// The app-origin proxy, over loopback with a real HTTP client (libcurl).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "shell/site_proxy/peer_user.h"
#include "shell/site_proxy/site_proxy_server.h"
#include "site_store/asset_store.h"
#include "site_store/asset_table.h"
#include "site_store/site_request_handler.h"
#include "tests/shell/support/proxy_client.h"
#include "tests/site_store/fixture_store.h"

namespace vellomira::shell {
namespace {

const std::string kOrigin = "http://vellomira.localhost";
const std::string kHome = "<!DOCTYPE html><html><body>home</body></html>";
const std::string kScript = "console.log('site script');\n";

site_store::AssetStore make_store(bool with_home) {
  std::map<std::string, std::string> files{{"/static/app.js", kScript}};
  if (with_home) files["/index.html"] = kHome;
  return site_store::testing::store_of_files(files);
}

using Reply = test_support::ProxyReply;

Reply fetch(const std::string& url, const std::string& proxy, bool tunnel = false,
            const std::vector<std::string>& request_headers = {}) {
  test_support::ProxyRequest request;
  request.url = url;
  request.headers = request_headers;
  request.tunnel = tunnel;
  return test_support::send_through_proxy(proxy, request);
}

// A raw client socket: requests are written byte for byte, answers read by Content-Length.
class RawConnection {
 public:
  // `from`: the loopback address to connect from (the test's stand-in for another account).
  explicit RawConnection(std::uint16_t port, const char* from = nullptr) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (from) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      inet_pton(AF_INET, from, &source.sin_addr);
      (void)bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close_now(); }
  bool connected() const { return connected_; }
  void send_text(const std::string& text) const { (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

  // One whole answer: status line and headers, then as many body bytes as announced.
  std::string read_answer(int timeout_ms = 5000) {
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!read_some(head, timeout_ms)) return head;
    }
    const std::size_t end = head.find("\r\n\r\n") + 4;
    std::string body = head.substr(end);
    head.resize(end);
    std::size_t length = 0;
    std::istringstream lines(head);
    for (std::string line; std::getline(lines, line);) {
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
      if (line.starts_with("content-length:")) length = std::stoul(line.substr(15));
    }
    while (body.size() < length && read_some(body, timeout_ms)) {
    }
    return head + body;
  }
  // True when the server closes the connection within the time given (no byte arrives).
  bool closed_by_server(int timeout_ms) {
    std::string ignored;
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeout_ms) != 1) return false;
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }
  void close_now() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  bool read_some(std::string& into, int timeout_ms) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeout_ms) != 1) return false;
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  int fd_;
  bool connected_ = false;
};

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Sockets of this process on the server's port left in CLOSE-WAIT (state 08 in /proc/net/tcp).
int sockets_in_close_wait(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  // The server's own end: 127.0.0.1 and its port, as the kernel's table writes them. Another
  // process's socket on another address may carry the same port number.
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  int count = 0;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "08") ++count;
  }
  return count;
}

class SiteProxyTest : public ::testing::Test {
 protected:
  void start(bool with_home = true) {
    store_ = std::make_unique<site_store::AssetStore>(make_store(with_home));
    handler_ = std::make_unique<site_store::SiteRequestHandler>(*store_, kOrigin);
    SiteProxyOptions options;
    options.app_host = "vellomira.localhost";
    options.idle_timeout = idle_timeout_;
    options.request_deadline = request_deadline_;
    options.routes = routes_;
    options.peer_user = peer_user_;
    options.page_link_header = page_link_header_;
    auto started = SiteProxyServer::start(*handler_, std::move(options));
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(started).value();
  }
  std::string proxy() const { return server_->proxy_url(); }

  std::unique_ptr<site_store::AssetStore> store_;
  std::unique_ptr<site_store::SiteRequestHandler> handler_;
  std::unique_ptr<SiteProxyServer> server_;
  std::chrono::seconds idle_timeout_{15};
  std::chrono::seconds request_deadline_{10};
  std::map<std::string, ProxyRoute> routes_;
  PeerUserLookup peer_user_;
  std::string page_link_header_;
};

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

// The reader's window is told of its pages' icon font ahead of the markup: a page answer
// carries the configured Link header; other files, refusals and revalidations never do, and
// without the option nothing does.
TEST_F(SiteProxyTest, AddsTheConfiguredLinkHeaderToPagesOnly) {
  const std::string link = "</static/app.js>; rel=preload; as=script";
  page_link_header_ = link;
  start();
  struct Case {
    std::string url;
    std::vector<std::string> headers;
    int status;
    std::string link;
  };
  const Case cases[] = {
      {kOrigin + "/", {}, 200, link},
      {kOrigin + "/no/such/page", {}, 200, link},  // the home page, still a page
      {kOrigin + "/static/app.js", {}, 200, ""},
      {"http://elsewhere.example/", {}, 403, ""},
  };
  for (const Case& c : cases) {
    const Reply reply = fetch(c.url, proxy(), false, c.headers);
    ASSERT_EQ(reply.code, CURLE_OK) << c.url;
    EXPECT_EQ(reply.status, c.status) << c.url;
    EXPECT_EQ(reply.header("link"), c.link) << c.url;
  }
  const Reply first = fetch(kOrigin + "/", proxy());
  const Reply again = fetch(kOrigin + "/", proxy(), false, {"If-None-Match: " + first.header("etag")});
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.header("link"), "");
}

TEST_F(SiteProxyTest, AddsNoLinkHeaderUnlessConfigured) {
  start();
  EXPECT_EQ(fetch(kOrigin + "/", proxy()).header("link"), "");
}

// The web view revalidates its copies; the proxy hands the handler the request's
// If-None-Match, and a 304 goes out untyped so it cannot retype the cached copy.
TEST_F(SiteProxyTest, AnswersARevalidationOfAnUnchangedFileWith304) {
  start();
  const std::string url = kOrigin + "/static/app.js";
  const Reply first = fetch(url, proxy());
  ASSERT_EQ(first.status, 200);
  const std::string etag = first.header("etag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(first.header("cache-control"), "max-age=31536000");

  const Reply again = fetch(url, proxy(), false, {"If-None-Match: " + etag});
  ASSERT_EQ(again.code, CURLE_OK);
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(again.header("etag"), etag);
  EXPECT_EQ(again.header("content-type"), "");

  const Reply other = fetch(url, proxy(), false, {"If-None-Match: \"not-this-one\""});
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.body, kScript);
}

TEST_F(SiteProxyTest, RefusesEveryOtherHostAndPortWithATyped403) {
  start();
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
  EXPECT_NE(reply.code, CURLE_OK);
  EXPECT_EQ(reply.connect_status, 403);
}

TEST_F(SiteProxyTest, ForwardsNothing) {
  start();
  // A loopback server that would see any forwarded request.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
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
  EXPECT_EQ(poll(&waiting, 1, 300), 0) << "the proxy connected to the target";
  close(listener);
}

TEST_F(SiteProxyTest, PassesTheHandlersErrorsOnTyped) {
  start(/*with_home=*/false);
  const Reply reply = fetch(kOrigin + "/missing", proxy());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.header("content-type"), "text/plain");
  EXPECT_EQ(reply.body, "asset not found: missing");
}

TEST_F(SiteProxyTest, StopsCleanly) {
  start();
  const std::string url = proxy();
  server_.reset();
  EXPECT_NE(fetch(kOrigin + "/", url).code, CURLE_OK);  // nobody listens any more
}

TEST_F(SiteProxyTest, KeepsAConnectionAliveAcrossRequests) {
  start();
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.connected());
  for (int round = 0; round < 3; ++round) {
    connection.send_text("GET " + kOrigin + "/static/app.js HTTP/1.1\r\nHost: vellomira.localhost\r\n\r\n");
    const std::string answer = connection.read_answer();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with(kScript)) << answer;
  }
}

TEST_F(SiteProxyTest, FreesEveryConnectionTheClientClosedOrThatWasRefused) {
  start();
  const std::size_t before = open_descriptors();
  struct Kind {
    std::string request;
    std::string status;
  };
  const Kind kinds[] = {
      {"GET " + kOrigin + "/static/app.js HTTP/1.1\r\nHost: vellomira.localhost\r\n\r\n", "HTTP/1.1 200"},
      {"CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n", "HTTP/1.1 403"},
      {"GET http://example.com/ HTTP/1.1\r\nHost: example.com\r\n\r\n", "HTTP/1.1 403"},
      {"GET / HTTP/1.1\r\nHost: example.com\r\n\r\n", "HTTP/1.1 403"},
  };
  constexpr int kRounds = 20;
  for (const Kind& kind : kinds) {
    for (int i = 0; i < kRounds; ++i) {
      RawConnection connection(server_->port());
      ASSERT_TRUE(connection.connected());
      connection.send_text(kind.request);
      const std::string answer = connection.read_answer();
      ASSERT_TRUE(answer.starts_with(kind.status)) << kind.request << " -> " << answer;
    }  // the client closes here, after a whole answer
  }
  // The server side lets go at once when the machine is quiet; a loaded one (every test
  // program at once) may take longer, and a connection it never frees stays for ever.
  for (int wait = 0; wait < 200 && (open_descriptors() > before || sockets_in_close_wait(server_->port()) > 0); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(sockets_in_close_wait(server_->port()), 0);
}

TEST_F(SiteProxyTest, ClosesARefusedConnectionAfterItsAnswer) {
  start();
  for (const std::string& request : {std::string("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com\r\n\r\n"),
                                     std::string("GET http://example.com/ HTTP/1.1\r\nHost: example.com\r\n\r\n")}) {
    RawConnection connection(server_->port());
    connection.send_text(request);
    EXPECT_TRUE(connection.read_answer().starts_with("HTTP/1.1 403")) << request;
    EXPECT_TRUE(connection.closed_by_server(2000)) << request;
  }
}

TEST_F(SiteProxyTest, ClosesAnIdleKeepAliveConnectionAfterTheTimeout) {
  idle_timeout_ = std::chrono::seconds(1);
  start();
  RawConnection connection(server_->port());
  connection.send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n\r\n");
  ASSERT_TRUE(connection.read_answer().starts_with("HTTP/1.1 200"));
  EXPECT_TRUE(connection.closed_by_server(5000));
}

// Other local processes may open many connections and send slowly or nothing at all;
// the reader's own requests are still answered. Without the bound, these 520 connections
// fill the server's connection limit and every new request is turned away.
TEST_F(SiteProxyTest, ClientsHoldingConnectionsCannotKeepOthersOut) {
  start();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 520; ++i) {
    auto connection = std::make_unique<RawConnection>(server_->port());
    if (i % 2 == 0) {
      // A request head that never ends.
      connection->send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n");
    } else {
      // A whole request, then the connection kept idle.
      connection->send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n\r\n");
    }
    held.push_back(std::move(connection));
  }
  for (int i = 0; i < 20; ++i) {
    // Some of the held ones trickle on, as a client resetting idle timers would.
    for (std::size_t j = 0; j < held.size(); j += 50) held[j]->send_text("X-Trickle: 1\r\n");
    test_support::ProxyRequest request;
    request.url = kOrigin + "/static/app.js";
    request.timeout_ms = 5000;
    const Reply reply = test_support::send_through_proxy(proxy(), request);
    ASSERT_EQ(reply.code, CURLE_OK) << "request " << i << ": " << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, kScript);
  }
  EXPECT_GE(server_->connections_closed_by_limits(), 520u - 64u);
}

// The connection's peer address, as the server sees it.
std::string peer_address(int fd) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "";
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return text;
}

constexpr uid_t kOtherUser = 4242;

// One whole keep-alive request on `connection`; true when its answer is the script.
bool turn(RawConnection& connection) {
  connection.send_text("GET " + kOrigin + "/static/app.js HTTP/1.1\r\nHost: vellomira.localhost\r\n\r\n");
  const std::string answer = connection.read_answer(5000);
  return answer.starts_with("HTTP/1.1 200") && answer.ends_with(kScript);
}

// Bounds apply per peer account: another account holding and reopening hundreds of
// connections closes only its own; the reader's idle keep-alive connections stay open and
// keep answering. Here connections from 127.0.0.2 stand for the other account.
TEST_F(SiteProxyTest, AnotherAccountsConnectionsNeverCloseTheReadersOwn) {
  peer_user_ = [](int fd) -> std::optional<uid_t> { return peer_address(fd) == "127.0.0.2" ? kOtherUser : getuid(); };
  start();
  std::vector<std::unique_ptr<RawConnection>> own;
  for (int i = 0; i < 10; ++i) {
    own.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(turn(*own.back())) << i;
  }
  std::vector<std::unique_ptr<RawConnection>> other;
  for (int i = 0; i < 300; ++i) {
    other.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.0.2"));
    other.back()->send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n");
  }
  int failed = 0;
  for (int round = 0; round < 40; ++round) {
    // The other account reopens a few each round, each new one pushing out its oldest.
    for (int j = 0; j < 15; ++j) {
      auto& slot = other[static_cast<std::size_t>((round * 15 + j) % 300)];
      slot = std::make_unique<RawConnection>(server_->port(), "127.0.0.2");
      slot->send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n");
    }
    if (!turn(*own[static_cast<std::size_t>(round) % own.size()])) ++failed;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GE(server_->connections_closed_by_limits(), 300u - 64u);
  // The account's own bound still holds: 64 newer waiting connections of its own close its older ones.
  std::vector<std::unique_ptr<RawConnection>> more;
  for (int i = 0; i < 64; ++i) more.push_back(std::make_unique<RawConnection>(server_->port()));
  EXPECT_TRUE(own.front()->closed_by_server(5000));
}

// The real lookup: both ends of a loopback connection of this process are this account's;
// what is not a connected socket has no peer.
TEST(LoopbackPeerUser, FindsTheOwnerOfTheOtherEnd) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int accepted = accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(loopback_peer_user(accepted), std::optional<uid_t>(getuid()));
  EXPECT_EQ(loopback_peer_user(client), std::optional<uid_t>(getuid()));
  EXPECT_EQ(loopback_peer_user(listener), std::nullopt);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(loopback_peer_user(ends[0]), std::nullopt);
  for (int fd : {listener, client, accepted, ends[0], ends[1]}) close(fd);
}

// A real second account (nobody) churns 300 connections to the proxy while the reader's own
// keep-alive connections turn pages: not one turn fails. Needs root to become nobody.
TEST_F(SiteProxyTest, ARealSecondAccountChurningConnectionsFailsNoTurn) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to open connections as another account";
  start();
  std::vector<std::unique_ptr<RawConnection>> own;
  for (int i = 0; i < 10; ++i) {
    own.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(turn(*own.back())) << i;
  }
  // Everything the child needs is made before the fork: it only makes system calls.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(server_->port());
  static constexpr char kHead[] = "GET http://vellomira.localhost/ HTTP/1.1\r\nHost: vellomira.localhost\r\n";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fds[300];
    auto open_one = [&]() {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        (void)send(fd, kHead, sizeof kHead - 1, MSG_NOSIGNAL);
      }
      return fd;
    };
    for (int& fd : fds) fd = open_one();
    (void)write(ready[1], "r", 1);
    const timespec pause{0, 2 * 1000 * 1000};
    for (int i = 0;; i = (i + 1) % 300) {  // until the test ends it
      close(fds[i]);
      fds[i] = open_one();
      nanosleep(&pause, nullptr);
    }
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);
  int failed = 0;
  for (int round = 0; round < 40; ++round) {
    if (!turn(*own[static_cast<std::size_t>(round) % own.size()])) ++failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GE(server_->connections_closed_by_limits(), 300u - 64u);
}

// A request that keeps arriving a line at a time is closed once it is older than the
// deadline, at the next new connection, however steadily it trickles.
TEST_F(SiteProxyTest, ARequestStillArrivingAfterTheDeadlineIsClosed) {
  request_deadline_ = std::chrono::seconds(1);
  start();
  RawConnection slow(server_->port());
  slow.send_text("GET " + kOrigin + "/ HTTP/1.1\r\nHost: vellomira.localhost\r\n");
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    slow.send_text("X-Trickle: " + std::to_string(i) + "\r\n");
  }
  // Still open: nothing new has come to look at it.
  EXPECT_FALSE(slow.closed_by_server(100));
  const Reply reply = fetch(kOrigin + "/", proxy());
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(slow.closed_by_server(5000));
}

TEST_F(SiteProxyTest, RoutesAnswerFromAnotherThreadWithoutHoldingTheSite) {
  std::vector<std::thread> answerers;
  std::mutex seen_mutex;
  std::vector<ProxyRequest> seen;
  routes_["speech.vellomira.localhost"] = [&](ProxyRequest request, std::function<void(site_store::SiteResponse)> respond) {
    {
      std::lock_guard lock(seen_mutex);
      seen.push_back(request);
    }
    answerers.emplace_back([respond = std::move(respond), body = request.body] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      respond({201, {{"Content-Type", "audio/wav"}}, "heard:" + body});
    });
  };
  start();
  RawConnection slow(server_->port());
  slow.send_text(
      "POST http://speech.vellomira.localhost/v1/audio/speech HTTP/1.1\r\nHost: speech.vellomira.localhost\r\n"
      "Authorization: Bearer 123456\r\nContent-Length: 5\r\n\r\nhello");
  // The site keeps answering while the route works.
  const Reply site = fetch(kOrigin + "/static/app.js", proxy());
  EXPECT_EQ(site.body, kScript);
  const std::string answer = slow.read_answer();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 201")) << answer;
  EXPECT_TRUE(answer.ends_with("heard:hello")) << answer;
  for (std::thread& t : answerers) t.join();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].url, "http://speech.vellomira.localhost/v1/audio/speech");
  EXPECT_EQ(seen[0].headers["authorization"], "Bearer 123456");

  // Too large a body never reaches the route.
  RawConnection large(server_->port());
  large.send_text("POST http://speech.vellomira.localhost/x HTTP/1.1\r\nHost: speech.vellomira.localhost\r\n"
                  "Content-Length: 2000000\r\n\r\n" +
                  std::string(2000000, 'a'));
  EXPECT_TRUE(large.read_answer().starts_with("HTTP/1.1 413"));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SiteProxyTest, AnswersTheRouteStillWorkingWhenTheServerStops) {
  std::function<void(site_store::SiteResponse)> late;
  routes_["speech.vellomira.localhost"] = [&](ProxyRequest, std::function<void(site_store::SiteResponse)> respond) {
    late = std::move(respond);
  };
  start();
  RawConnection waiting(server_->port());
  waiting.send_text("GET http://speech.vellomira.localhost/ HTTP/1.1\r\nHost: speech.vellomira.localhost\r\n\r\n");
  for (int i = 0; i < 100 && !late; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(late);
  server_.reset();
  late({200, {}, "too late"});  // must not touch the stopped server
  EXPECT_EQ(waiting.read_answer(1000).find("too late"), std::string::npos);
}

TEST_F(SiteProxyTest, TellsARouteWhenItsClientHasHungUp) {
  std::mutex mutex;
  std::function<bool()> gone;
  std::function<void(site_store::SiteResponse)> pending;
  routes_["speech.vellomira.localhost"] = [&](ProxyRequest request, std::function<void(site_store::SiteResponse)> respond) {
    std::lock_guard lock(mutex);
    gone = std::move(request.client_gone);
    pending = std::move(respond);
  };
  start();
  auto waiting_for = [&](auto condition) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex);
        if (condition()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  {
    RawConnection client(server_->port());
    client.send_text("POST http://speech.vellomira.localhost/v1/audio/speech HTTP/1.1\r\n"
                     "Host: speech.vellomira.localhost\r\nContent-Length: 5\r\n\r\nhello");
    ASSERT_TRUE(waiting_for([&] { return static_cast<bool>(gone); }));
    std::lock_guard lock(mutex);
    EXPECT_FALSE(gone()) << "the client is still there";
  }  // the client hangs up
  EXPECT_TRUE(waiting_for([&] { return gone(); }));
  pending({200, {}, "nobody listens"});  // answering it anyway is harmless
  EXPECT_EQ(fetch(kOrigin + "/static/app.js", proxy()).body, kScript);
}

}  // namespace
}  // namespace vellomira::shell
