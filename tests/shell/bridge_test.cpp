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

// Refused on the text, before any tree is built: a tree this deep overflows the stack of
// whoever copies or prints it.
TEST(BridgeMessage, RefusesTooDeepOrTooLargeBeforeParsing) {
  auto deep_args = [](int depth) {
    return R"({"id":1,"cmd":"plugin:app|version","args":{"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  auto deep = parse_bridge_message(message(deep_args(200000)));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "bridge message refused: nested deeper than 32 levels");
  EXPECT_TRUE(parse_bridge_message(message(deep_args(kMaxBridgeNesting - 2))));  // with the call object and args
  EXPECT_FALSE(parse_bridge_message(message(deep_args(kMaxBridgeNesting - 1))));

  // The envelope itself must be flat: the forwarder never nests it.
  EXPECT_FALSE(parse_bridge_message(R"({"call":"{}","href":"x","extra":[[[]]]})"));

  const std::string big(kMaxBridgeMessageBytes, ' ');
  auto large = parse_bridge_message(message(R"({"cmd":"x","args":{"a":")" + big + R"("}})"));
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message, "bridge message refused: larger than 4 MiB");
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

// Optional arguments: absent and null read as nothing; every other wrong kind or range is
// the invalid-arguments text, never an exception.
TEST(Arguments, OptionalOnesAreTypedAndTotal) {
  Invocation call;
  call.command = "plugin:updater|check";
  const std::string prefix = "invalid args `v` for command `check`: ";
  struct Case { json value; std::string as_bool, as_string, as_unsigned; };
  // "" means read without error; a text is the expected problem after the prefix.
  const Case cases[] = {
      {nullptr, "", "", ""},
      {true, "", "invalid type: boolean, expected a string", "invalid type: boolean, expected a whole number not below 0"},
      {"x", "invalid type: string, expected a boolean", "", "invalid type: string, expected a whole number not below 0"},
      {-1, "invalid type: number, expected a boolean", "invalid type: number, expected a string",
       "invalid type: number, expected a whole number not below 0"},
      {1.5, "invalid type: number, expected a boolean", "invalid type: number, expected a string",
       "invalid type: number, expected a whole number not below 0"},
      {1000, "invalid type: number, expected a boolean", "invalid type: number, expected a string", "out of range: at most 999"},
      {json::array(), "invalid type: array, expected a boolean", "invalid type: array, expected a string",
       "invalid type: array, expected a whole number not below 0"},
      {json::object(), "invalid type: object, expected a boolean", "invalid type: object, expected a string",
       "invalid type: object, expected a whole number not below 0"},
  };
  auto problem = [&](const auto& result) { return result ? std::string() : result.error().message.substr(prefix.size()); };
  for (const auto& c : cases) {
    call.arguments = {{"v", c.value}};
    EXPECT_EQ(problem(optional_bool_argument(call, "v")), c.as_bool) << c.value;
    EXPECT_EQ(problem(optional_string_argument(call, "v")), c.as_string) << c.value;
    EXPECT_EQ(problem(optional_unsigned_argument(call, "v", 999)), c.as_unsigned) << c.value;
  }
  call.arguments = json::object();
  EXPECT_EQ(optional_bool_argument(call, "v").value(), std::nullopt);
  call.arguments = {{"v", 999}};
  EXPECT_EQ(optional_unsigned_argument(call, "v", 999).value(), 999u);

  call.command = "plugin:window|monitor_from_point";
  for (const json& bad : {json(1e300), json(-1e300), json(2147483648.0), json("1"), json(nullptr)}) {
    call.arguments = {{"x", bad}};
    EXPECT_FALSE(int_argument(call, "x")) << bad;
  }
  call.arguments = {{"x", -12.0}};
  EXPECT_EQ(int_argument(call, "x").value(), -12);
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
