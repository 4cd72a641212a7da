// The local voice's host name on the real app-origin proxy, asked over loopback with
// libcurl as the page asks it: the speech request, its preflight, the refusals, and
// other requests served while a long text is spoken.
#include "shell/site_proxy/speech_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "local_voice/endpoint/speech_endpoint.h"
#include "local_voice/wav.h"
#include "shell/site_proxy/site_proxy_server.h"
#include "site_store/asset_store.h"
#include "site_store/asset_table.h"
#include "site_store/site_request_handler.h"
#include "tests/local_voice/wav_reader.h"
#include "tests/shell/support/proxy_client.h"
#include "tests/site_store/fixture_store.h"

namespace vellomira::shell {
namespace {

using local_voice::kWavHeaderSize;

const std::string kAppOrigin = "http://vellomira.localhost";
const std::string kToken = local_voice::make_voice_token();
const local_voice::SpeechEndpointSettings kBuiltIn = local_voice::built_in_speech_endpoint(kAppOrigin, kToken);
const std::string kUrl = "http://" + kBuiltIn.host + kBuiltIn.path;
const std::string kBody =
    R"({"model":"tts-1","voice":"zh-CN-YunjianNeural","speed":1,"input":"xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1."})";
const std::string kHomePage = "<!DOCTYPE html><html><body>home</body></html>";

// The proxy as the reader starts it: the app origin and the local voice's route.
class Server {
 public:
  Server() {
    store_ = std::make_unique<site_store::AssetStore>(site_store::testing::store_of_files({{"/index.html", kHomePage}}));
    handler_ = std::make_unique<site_store::SiteRequestHandler>(*store_, kAppOrigin);
    SiteProxyOptions options;
    options.app_host = "vellomira.localhost";
    add_speech_route(options, kAppOrigin, kToken);
    auto started = SiteProxyServer::start(*handler_, std::move(options));
    if (started) proxy_ = std::move(started).value();
  }
  std::string proxy() const { return proxy_ ? proxy_->proxy_url() : ""; }

 private:
  std::unique_ptr<site_store::AssetStore> store_;
  std::unique_ptr<site_store::SiteRequestHandler> handler_;
  std::unique_ptr<SiteProxyServer> proxy_;
};

using Reply = test_support::ProxyReply;

// The speech request as the page sends it; each case changes one part.
struct Request : test_support::ProxyRequest {
  Request() {
    method = "POST";
    url = kUrl;
    headers = {"Origin: " + kAppOrigin, "Authorization: Bearer " + kToken, "Content-Type: application/json"};
    body = kBody;
    timeout_ms = 60000;
  }
};

Reply send(const std::string& proxy, const Request& request) { return test_support::send_through_proxy(proxy, request); }

double seconds_of(const std::string& body) {
  const std::vector<std::uint8_t> bytes(body.begin(), body.end());
  const auto f = local_voice::testing::read_wav_header(bytes);
  return static_cast<double>(f.data_size) / f.byte_rate;
}

std::string body_with_input(const std::string& input) {
  return R"({"model":"tts-1","input":")" + input + R"("})";
}

class SpeechRouteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(server_.proxy().empty()); }
  Server server_;
};

TEST_F(SpeechRouteTest, SpeaksThePageTextAsAWavForTheAppOrigin) {
  const Reply reply = send(server_.proxy(), {});
  ASSERT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type"), "audio/wav");
  EXPECT_EQ(reply.header("access-control-allow-origin"), kAppOrigin);
  ASSERT_GT(reply.body.size(), kWavHeaderSize);
  EXPECT_EQ(reply.body.substr(0, 4), "RIFF");
  EXPECT_EQ(reply.body.substr(8, 8), "WAVEfmt ");
  EXPECT_GT(seconds_of(reply.body), 1.0);

  Request longer;
  longer.body = body_with_input(
      "xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1. you3 peng2 zi4 yuan3 fang1 lai2, bu4 yi4 le4 hu1. "
      "ren2 bu4 zhi1 er2 bu4 yun4, bu4 yi4 jun1 zi3 hu1.");
  const Reply more = send(server_.proxy(), longer);
  ASSERT_EQ(more.status, 200);
  EXPECT_GT(seconds_of(more.body), 2 * seconds_of(reply.body));
}

TEST_F(SpeechRouteTest, AnswersThePreflightOfTheAppOriginOnly) {
  Request preflight;
  preflight.method = "OPTIONS";
  preflight.headers = {"Origin: " + kAppOrigin, "Access-Control-Request-Method: POST",
                       "Access-Control-Request-Headers: authorization,content-type"};
  const Reply ok = send(server_.proxy(), preflight);
  EXPECT_EQ(ok.status, 204);
  EXPECT_EQ(ok.header("access-control-allow-origin"), kAppOrigin);
  EXPECT_EQ(ok.header("access-control-allow-methods"), "POST");
  EXPECT_EQ(ok.header("access-control-allow-headers"), "Authorization, Content-Type");

  preflight.headers[0] = "Origin: http://elsewhere.example";
  const Reply refused = send(server_.proxy(), preflight);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.header("access-control-allow-origin"), "");
}

TEST_F(SpeechRouteTest, RefusesWhatIsNotTheSpeechRequestOfTheAppsPages) {
  struct Case {
    std::string what;
    Request request;
    long status;
  };
  auto with = [](auto change) {
    Request r;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"no token", with([](Request& r) { r.headers.erase(r.headers.begin() + 1); }), 401},
      {"wrong token", with([](Request& r) { r.headers[1] = "Authorization: Bearer 654321"; }), 401},
      {"a token one digit off", with([](Request& r) {
         std::string other = kToken;
         other.back() = other.back() == '0' ? '1' : '0';
         r.headers[1] = "Authorization: Bearer " + other;
       }), 401},
      {"token without the scheme", with([](Request& r) { r.headers[1] = "Authorization: " + kToken; }), 401},
      {"another origin", with([](Request& r) { r.headers[0] = "Origin: http://elsewhere.example"; }), 403},
      {"no origin", with([](Request& r) { r.headers.erase(r.headers.begin()); }), 403},
      {"the app origin on another port", with([](Request& r) { r.headers[0] = "Origin: " + kAppOrigin + ":8080"; }), 403},
      {"another path", with([](Request& r) { r.url = "http://" + kBuiltIn.host + "/v1/other"; }), 404},
      {"another port", with([](Request& r) { r.url = "http://" + kBuiltIn.host + ":8080" + kBuiltIn.path; }), 403},
      {"GET", with([](Request& r) { r.method = "GET"; }), 405},
      {"not JSON", with([](Request& r) { r.headers[2] = "Content-Type: text/plain"; }), 415},
      {"broken JSON", with([](Request& r) { r.body = "{\"input\":"; }), 400},
      {"no input", with([](Request& r) { r.body = R"({"model":"tts-1"})"; }), 400},
      {"input not text", with([](Request& r) { r.body = R"({"input":42})"; }), 400},
      {"blank input", with([](Request& r) { r.body = body_with_input("  \\n "); }), 400},
      // Only pinyin is spoken: Han text or English words alone leave nothing to say.
      {"Han characters", with([](Request& r) { r.body = body_with_input("学而时习之"); }), 400},
      {"English words", with([](Request& r) { r.body = body_with_input("hello world, read this."); }), 400},
      {"more than a page", with([](Request& r) {
         std::string text;
         while (text.size() <= local_voice::kMaxSpeechRequestBytes) text += "xue2 er2 shi2 xi2 zhi1, ";
         r.body = body_with_input(text);
       }), 413},
      {"oversized body", with([](Request& r) { r.body = body_with_input(std::string(2 << 20, 'a')); }), 413},
  };
  for (const Case& c : cases) {
    const Reply reply = send(server_.proxy(), c.request);
    ASSERT_EQ(reply.code, CURLE_OK) << c.what;
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_NE(reply.header("content-type"), "audio/wav") << c.what;
  }
}

TEST_F(SpeechRouteTest, ServesOtherRequestsWhileALongTextIsSpoken) {
  std::string lesson;
  while (lesson.size() < 15000) lesson += "zi3 yue1: xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1? ";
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
    quick.headers[1] = "Authorization: Bearer wrong";
    const Reply reply = send(server_.proxy(), quick);
    std::lock_guard lock(mutex);
    finished.push_back("quick " + std::to_string(reply.status));
  }
  long_one.join();
  ASSERT_EQ(finished.size(), 11u);
  EXPECT_EQ(finished.back(), "long 200") << "the quick requests waited for the synthesis";
}

TEST_F(SpeechRouteTest, AClientThatLeavesDuringSynthesisLeavesTheServerWell) {
  std::string text;
  while (text.size() < 6000) text += "wen1 gu4 er2 zhi1 xin1, ke3 yi3 wei2 shi1 yi3. ";
  Request impatient;
  impatient.body = body_with_input(text);
  impatient.timeout_ms = 50;
  EXPECT_EQ(send(server_.proxy(), impatient).code, CURLE_OPERATION_TIMEDOUT);
  const Reply after = send(server_.proxy(), {});
  EXPECT_EQ(after.status, 200);
}

}  // namespace
}  // namespace vellomira::shell
