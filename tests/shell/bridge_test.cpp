// The bridge's parts that need no window: what a call looks like on arrival, which
// addresses are the app origin, argument extraction and the lone-surrogate round trip.
#include <gtest/gtest.h>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/lone_surrogates.h"

namespace vellomira::shell {
namespace {

using json = nlohmann::ordered_json;

std::string message(const std::string& call, const std::string& href = "http://vellomira.localhost/") {
  return json{{"call", call}, {"href", href}}.dump();
}

TEST(BridgeMessage, ReadsTheCallAndTheCallersAddress) {
  auto call = parse_bridge_message(message(R"({"id":3,"cmd":"open_url","args":{"url":"https://a.test/"}})",
                                           "http://vellomira.localhost/x.html#y"));
  ASSERT_TRUE(call) << call.error().message;
  EXPECT_EQ(call->command, "open_url");
  EXPECT_EQ(call->arguments, json({{"url", "https://a.test/"}}));
  EXPECT_EQ(call->caller_url, "http://vellomira.localhost/x.html#y");

  auto bare = parse_bridge_message(message(R"({"id":4,"cmd":"check_for_update"})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->arguments, json::object());
}

TEST(BridgeMessage, RefusesWhatIsNotACall) {
  for (const std::string& text : {std::string("not json"), std::string("[]"), json{{"call", "{}"}}.dump(),
                                  json{{"href", "x"}}.dump(), message("{\"cmd\":5}"), message("[1]"),
                                  message(R"({"cmd":"x","args":[1]})"), message("{\"cmd\":\"x\""),
                                  json{{"call", 1}, {"href", "x"}}.dump()}) {
    EXPECT_FALSE(parse_bridge_message(text)) << text;
  }
}

TEST(AppOriginAddress, AcceptsOnlyTheOriginItself) {
  const std::string origin = "http://vellomira.localhost";
  struct Case {
    const char* address;
    bool local;
  };
  const Case cases[] = {
      {"http://vellomira.localhost/", true},
      {"http://vellomira.localhost/vellomiratheon/index.html?q=1#top", true},
      {"http://vellomira.localhost", true},
      {"http://vellomira.localhost:8080/", false},
      {"http://vellomira.localhost.evil.test/", false},
      {"http://vellomira.localhost@evil.test/", false},
      {"https://vellomira.localhost/", false},
      {"http://sub.vellomira.localhost/", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"data:text/html,hi", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_app_origin_address(c.address, origin), c.local) << c.address;
}

TEST(Arguments, NameTheArgumentAndTheCommandWhenMissingOrMistyped) {
  Invocation call;
  call.command = "open_url";
  call.arguments = json::object();
  EXPECT_EQ(string_argument(call, "url").error().message,
            "invalid args `url` for command `open_url`: command open_url missing required key url");
  call.arguments = {{"url", 7}};
  EXPECT_EQ(string_argument(call, "url").error().message,
            "invalid args `url` for command `open_url`: invalid type: number, expected a string");
  call.arguments = {{"url", "x"}};
  EXPECT_EQ(string_argument(call, "url").value(), "x");

  call.command = "plugin:updater|download";
  for (const char* bad : {"7", "__CHANNEL__:", "__CHANNEL__:x1", "__CHANNEL__:99999999999999999999",
                          "__CHANNEL__:9223372036854775808"}) {
    call.arguments = {{"onEvent", bad}};
    EXPECT_FALSE(channel_argument(call, "onEvent")) << bad;
  }
  call.arguments = {{"onEvent", "__CHANNEL__:42"}};
  EXPECT_EQ(channel_argument(call, "onEvent").value(), 42);
  call.arguments = {{"onEvent", "__CHANNEL__:9223372036854775807"}};
  EXPECT_EQ(channel_argument(call, "onEvent").value(), INT64_MAX);
}

TEST(LoneSurrogates, TravelThroughTheHostsJsonUnchanged) {
  // JSON texts as a page's JSON.stringify writes them.
  const std::string cases[] = {
      R"(["\ud800"])",          R"(["a\udfffb"])",          R"(["\ud83d\ude00"])",  // a proper pair stays as it is
      R"(["\udc00\ud800"])",    R"(["\\ud800"])",           R"(["\ufdd0 and \ufdd0\ue000"])",
      "[\"\xEF\xB7\x90\"]",      R"(["plain", {"k": "\u2028"}])",
  };
  for (const std::string& text : cases) {
    const json parsed = json::parse(protect_lone_surrogates(text));
    const std::string back = to_json_text(parsed);
    EXPECT_EQ(json::parse(protect_lone_surrogates(back)), parsed) << text;
    // What the page reads back is what it sent.
    EXPECT_EQ(restore_lone_surrogates(parsed.dump(-1, ' ', false)), back) << text;
  }
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates(R"(["x\ud800y"])"))), R"(["x\ud800y"])");
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates(R"(["\\ud800"])"))), R"(["\\ud800"])");
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates("[\"\xEF\xB7\x90\"]"))), "[\"\xEF\xB7\x90\"]");
  // Invalid UTF-8 from the host side never stops a reply from being written.
  EXPECT_EQ(to_json_text(json(std::string("a\xFF"))), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace vellomira::shell
