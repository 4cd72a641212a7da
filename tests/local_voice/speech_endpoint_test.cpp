// The local voice endpoint on a real libsoup server over loopback, asked by libcurl
// through it as through a proxy (absolute URLs), the way the app-origin proxy serves it.
#include "local_voice/endpoint/speech_endpoint.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "local_voice/wav.h"
#include "tests/local_voice/wav_reader.h"

namespace vellomira::local_voice {
namespace {

const std::string kOrigin = "http://vellomira.localhost";
const std::string kToken = "123456";
// Absolute, because the client asks through a proxy; the host name is never resolved by the
// client. Host and path must match the settings given to the endpoint in Server.
const std::string kUrl = "http://speech.vellomira.localhost/v1/audio/speech";
const std::string kBody =
    R"({"model":"tts-1","voice":"zh-CN-YunjianNeural","speed":1,"input":"学而时习之，不亦说乎。"})";

// A server thread with its own main context, like the proxy's, that hands requests for
// the endpoint's host to the endpoint and answers 404 otherwise.
class Server {
 public:
  // Returns only after the thread has reported its port, so a test can send at once. The promise
  // is a local captured by reference, which is why the constructor has to wait for it.
  Server() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<guint> port;
    auto got = port.get_future();
    thread_ = std::thread([this, &port] {
      // libsoup attaches its listening sources to the thread-default context, so this push must
      // come before the server starts to listen; otherwise the loop below would not dispatch its
      // requests.
      g_main_context_push_thread_default(context_);
      // Made before the server, since the handler dereferences it without a null check.
      endpoint_ = std::make_unique<SpeechEndpoint>(
          SpeechEndpointSettings{"speech.vellomira.localhost", "/v1/audio/speech", kToken, kOrigin}, context_);
      SoupServer* server = soup_server_new(nullptr, nullptr);
      // The null path registers the handler for every path, leaving the choice to `serves`. The
      // `+` turns the lambda into the C function pointer libsoup takes, so `this` travels as user
      // data.
      soup_server_add_handler(
          server, nullptr,
          +[](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self) {
            auto* endpoint = static_cast<Server*>(self)->endpoint_.get();
            if (endpoint->serves(soup_server_message_get_uri(msg))) {
              endpoint->handle(msg);
            } else {
              soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
            }
          },
          this, nullptr);
      // Port 0 lets the system pick a free one, so tests running side by side don't collide.
      soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
      GSList* uris = soup_server_get_uris(server);
      // The socket is already listening here, so a connection made before the loop runs waits in
      // its queue.
      port.set_value(static_cast<guint>(g_uri_get_port(static_cast<GUri*>(uris->data))));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      g_main_loop_run(loop_);
      // Teardown runs on the server thread once the loop quits: the server goes first, because its
      // handler uses the endpoint, and the context is popped last.
      soup_server_disconnect(server);
      g_object_unref(server);
      endpoint_.reset();
      g_main_context_pop_thread_default(context_);
    });
    proxy_ = "http://127.0.0.1:" + std::to_string(got.get());
  }
  ~Server() {
    // Posted to the server's context instead of quitting directly: a quit made before
    // g_main_loop_run has started would be lost, while a queued source waits for the loop to run
    // it.
    g_main_context_invoke(
        context_, +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // The thread uses both the loop and the context until it ends, so the join must come before
    // they are released.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  const std::string& proxy() const { return proxy_; }

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  std::unique_ptr<SpeechEndpoint> endpoint_;
  std::thread thread_;
  std::string proxy_;
};

// `code` tells whether the transfer worked and `status` what the server answered; without any
// response the status stays 0.
struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  // A missing header reads as "", so comparing with "" also checks absence. The name must be given
  // in lower case.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// The defaults form a request the endpoint accepts, so a test changes only the part it is about.
struct Request {
  std::string method = "POST";
  std::string url = kUrl;
  // Tests edit these by index: 0 is the origin, 1 the authorization, 2 the content type.
  // Reordering them would make cases damage the wrong header.
  std::vector<std::string> headers = {"Origin: " + kOrigin, "Authorization: Bearer " + kToken,
                                      "Content-Type: application/json"};
  std::string body = kBody;
  long timeout_ms = 60000;
};

Reply send(const std::string& proxy, const Request& request) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  // An empty list overrides a `no_proxy` environment variable, which could otherwise send the
  // request past the server under test.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout_ms);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "POST") {
    // libcurl keeps this pointer without copying, so the body must outlive curl_easy_perform; the
    // caller's request does.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  } else if (request.method == "OPTIONS" || request.method == "GET") {
    // NOBODY alone would turn the request into HEAD; the custom method name keeps OPTIONS on the
    // wire.
    curl_easy_setopt(curl, CURLOPT_NOBODY, request.method == "OPTIONS" ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_slist* list = nullptr;
  for (const auto& h : request.headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // The `+` matters because curl_easy_setopt is variadic and would not convert a lambda itself.
  // Returning less than the full size makes libcurl abort the transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    std::string line(data, size * n);
    // libcurl delivers one line per call. "Content-Type: audio/wav\r\n" is stored as
    // "content-type" with "audio/wav"; the status line has no colon and is skipped. A repeated
    // name keeps its last value.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of("\r\n ") + 1);
      (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
    }
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  reply.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

// Playing time from the header alone: 96000 data bytes at 48000 bytes per second give 2.0. The
// cast avoids an integer division.
double seconds_of(const std::string& body) {
  const std::vector<std::uint8_t> bytes(body.begin(), body.end());
  const auto f = testing::read_wav_header(bytes);
  return static_cast<double>(f.data_size) / f.byte_rate;
}

// The input is pasted in without escaping, so callers must pass text that is already valid inside
// a JSON string.
std::string body_with_input(const std::string& input) {
  return R"({"model":"tts-1","input":")" + input + R"("})";
}

class SpeechEndpointTest : public ::testing::Test {
 protected:
  // Built anew for each test, so no test meets a server another one has used.
  Server server_;
};

TEST_F(SpeechEndpointTest, SpeaksThePageTextAsAWavForTheAppOrigin) {
  const Reply reply = send(server_.proxy(), {});
  ASSERT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type"), "audio/wav");
  EXPECT_EQ(reply.header("access-control-allow-origin"), kOrigin);
  // A body of exactly the header size would be a WAV without sound.
  ASSERT_GT(reply.body.size(), kWavHeaderSize);
  EXPECT_EQ(reply.body.substr(0, 4), "RIFF");
  EXPECT_EQ(reply.body.substr(8, 8), "WAVEfmt ");
  EXPECT_GT(seconds_of(reply.body), 1.0);

  Request longer;
  longer.body = body_with_input("学而时习之，不亦说乎。有朋自远方来，不亦乐乎。人不知而不愠，不亦君子乎。");
  const Reply more = send(server_.proxy(), longer);
  ASSERT_EQ(more.status, 200);
  // Thirty characters against nine: twice the length leaves room for differences in pace, yet
  // fails if only the first sentence is spoken.
  EXPECT_GT(seconds_of(more.body), 2 * seconds_of(reply.body));
}

TEST_F(SpeechEndpointTest, AnswersThePreflightOfTheAppOriginOnly) {
  Request preflight;
  preflight.method = "OPTIONS";
  // Like a browser's preflight, this carries no token, so the 204 shows that none is demanded
  // here.
  preflight.headers = {"Origin: " + kOrigin, "Access-Control-Request-Method: POST",
                       "Access-Control-Request-Headers: authorization,content-type"};
  const Reply ok = send(server_.proxy(), preflight);
  EXPECT_EQ(ok.status, 204);
  EXPECT_EQ(ok.header("access-control-allow-origin"), kOrigin);
  EXPECT_EQ(ok.header("access-control-allow-methods"), "POST");
  EXPECT_EQ(ok.header("access-control-allow-headers"), "Authorization, Content-Type");

  preflight.headers[0] = "Origin: http://elsewhere.example";
  const Reply refused = send(server_.proxy(), preflight);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.header("access-control-allow-origin"), "");
}

TEST_F(SpeechEndpointTest, RefusesWhatIsNotTheSpeechRequestOfTheAppsPages) {
  struct Case {
    std::string what;
    Request request;
    long status;
  };
  // Returns a changed copy of the accepted request, so each case below differs from it in one
  // respect and the status can be put down to that.
  auto with = [](auto change) {
    Request r;
    change(r);
    return r;
  };
  // An origin includes its port, hence the 403 for the same host on 8080. In the blank input,
  // `\\n` reaches the server as a JSON escape and decodes to a newline. The oversized input is 2
  // << 20, or 2097152, bytes.
  const Case cases[] = {
      {"no token", with([](Request& r) { r.headers.erase(r.headers.begin() + 1); }), 401},
      {"wrong token", with([](Request& r) { r.headers[1] = "Authorization: Bearer 654321"; }), 401},
      {"token without the scheme", with([](Request& r) { r.headers[1] = "Authorization: " + kToken; }), 401},
      {"another origin", with([](Request& r) { r.headers[0] = "Origin: http://elsewhere.example"; }), 403},
      {"no origin", with([](Request& r) { r.headers.erase(r.headers.begin()); }), 403},
      {"the app origin on another port", with([](Request& r) { r.headers[0] = "Origin: " + kOrigin + ":8080"; }), 403},
      {"another path", with([](Request& r) { r.url = "http://speech.vellomira.localhost/v1/other"; }), 404},
      {"GET", with([](Request& r) { r.method = "GET"; }), 405},
      {"not JSON", with([](Request& r) { r.headers[2] = "Content-Type: text/plain"; }), 415},
      {"broken JSON", with([](Request& r) { r.body = "{\"input\":"; }), 400},
      {"no input", with([](Request& r) { r.body = R"({"model":"tts-1"})"; }), 400},
      {"input not text", with([](Request& r) { r.body = R"({"input":42})"; }), 400},
      {"blank input", with([](Request& r) { r.body = body_with_input("  \\n "); }), 400},
      {"oversized body", with([](Request& r) { r.body = body_with_input(std::string(2 << 20, 'a')); }), 413},
  };
  for (const Case& c : cases) {
    const Reply reply = send(server_.proxy(), c.request);
    // A refusal must arrive as a complete HTTP answer; a dropped connection would fail here, even
    // for the oversized body.
    ASSERT_EQ(reply.code, CURLE_OK) << c.what;
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_NE(reply.header("content-type"), "audio/wav") << c.what;
  }
}

TEST_F(SpeechEndpointTest, ServesOtherRequestsWhileALongTextIsSpoken) {
  std::string lesson;
  while (lesson.size() < 15000) lesson += "子曰：学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？";
  // Both threads append to `finished`, and its order is the result of the test.
  std::mutex mutex;
  std::vector<std::string> finished;
  std::thread long_one([&] {
    Request r;
    r.body = body_with_input(lesson);
    const Reply reply = send(server_.proxy(), r);
    std::lock_guard lock(mutex);
    finished.push_back("long " + std::to_string(reply.status));
  });
  // Give the long request time to reach the worker; then ten quick ones go through.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 10; ++i) {
    Request quick;
    // The wrong token gets an answer that needs no synthesis, so any delay would come from the
    // long request.
    quick.headers[1] = "Authorization: Bearer wrong";
    const Reply reply = send(server_.proxy(), quick);
    std::lock_guard lock(mutex);
    finished.push_back("quick " + std::to_string(reply.status));
  }
  long_one.join();
  ASSERT_EQ(finished.size(), 11u);
  // If synthesis held up the server's loop, the quick answers would be recorded after the long
  // one. The entry also has to carry 200, so a long request that failed early cannot pass.
  EXPECT_EQ(finished.back(), "long 200") << "the quick requests waited for the synthesis";
}

TEST_F(SpeechEndpointTest, AClientThatLeavesDuringSynthesisLeavesTheServerWell) {
  std::string text;
  while (text.size() < 6000) text += "温故而知新，可以为师矣。";
  Request impatient;
  impatient.body = body_with_input(text);
  impatient.timeout_ms = 50;
  // The timeout code proves that the client gave up before the answer was complete.
  EXPECT_EQ(send(server_.proxy(), impatient).code, CURLE_OPERATION_TIMEDOUT);
  // Goes to the same server with the default limit of 60 seconds, so it fails if the abandoned
  // synthesis crashed the server or blocks it for that long.
  const Reply after = send(server_.proxy(), {});
  EXPECT_EQ(after.status, 200);
}

}  // namespace
}  // namespace vellomira::local_voice
