// The bridge's parts that need no window: what a call looks like on arrival, which
// addresses are the app origin, argument extraction and the lone-surrogate round trip.
#include <gtest/gtest.h>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/call_admission.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/page_scripts.h"
#include "shell/bridge/lone_surrogates.h"

namespace vellomira::shell {
namespace {

using json = nlohmann::ordered_json;

// Builds the envelope that parse_bridge_message expects: the call travels as a string inside an
// outer JSON object, so dump() escapes it a second time. Because it is only a string here, a test
// can pass broken or absurdly nested call text and still have a well-formed envelope.
std::string message(const std::string& call, const std::string& href = "http://vellomira.localhost/") {
  return json{{"call", call}, {"href", href}}.dump();
}

// The caller's address comes from the envelope's href, with path and fragment kept, and not from
// anything inside the call. A call without args yields an empty object rather than null, so a
// handler can look up keys in it either way.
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
  // The list covers both layers. The envelope faults are text that is not JSON, an array, a
  // missing href or call, and a call that is a number. The faults inside the call text are a
  // numeric cmd, an array in place of the object, args as an array, and a missing closing brace.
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
  // The arrays sit below two objects, the call and its args, so the total nesting is depth + 2. A
  // depth of kMaxBridgeNesting - 2 therefore lands exactly on the limit and passes, and one more
  // is refused.
  auto deep_args = [](int depth) {
    return R"({"id":1,"cmd":"plugin:app|version","args":{"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // The 200000 brackets are inside the envelope's call string, where a scan of the envelope alone
  // sees plain text. The refusal shows that the call text is measured as well.
  auto deep = parse_bridge_message(message(deep_args(200000)));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "bridge message refused: nested deeper than 32 levels");
  EXPECT_TRUE(parse_bridge_message(message(deep_args(kMaxBridgeNesting - 2))));  // with the call object and args
  EXPECT_FALSE(parse_bridge_message(message(deep_args(kMaxBridgeNesting - 1))));

  // The envelope itself must be flat: the forwarder never nests it.
  EXPECT_FALSE(parse_bridge_message(R"({"call":"{}","href":"x","extra":[[[]]]})"));

  // The padding alone already equals the limit, so the JSON around it pushes the message over.
  // Spaces need no escaping, so the size does not change when the call is wrapped.
  const std::string big(kMaxBridgeMessageBytes, ' ');
  auto large = parse_bridge_message(message(R"({"cmd":"x","args":{"a":")" + big + R"("}})"));
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message, "bridge message refused: larger than 4 MiB");
}

// The grants of the shipped table in small: the window `main` on the app origin may call
// "granted" and the application commands; nobody else holds anything.
class MainOnly final : public CommandPermissions {
 public:
  // The webview label and the address are left unnamed because this table decides on key, window
  // and the local flag alone. A key without the "plugin:" prefix goes to the handler without a
  // check that such a command exists, which is why no_such_command is admitted from main below.
  CommandAccess check(std::string_view key, std::string_view window, std::string_view, bool local,
                      std::string_view) const override {
    if (!key.starts_with("plugin:")) return window == "main" && local ? CommandAccess::to_handler : CommandAccess::refused;
    // One plugin command is granted, so plugin:window|set_title serves as the case of a window
    // that holds grants but not this one.
    return key == "plugin:app|version" && window == "main" && local ? CommandAccess::platform : CommandAccess::refused;
  }
  bool grants_any(std::string_view window, std::string_view, bool local, std::string_view) const override {
    return window == "main" && local;
  }
  bool grants_other_origins(std::string_view, std::string_view) const override { return false; }
};

// Decided from the header alone: who calls, what, how long, and what the page has waiting.
TEST(CallAdmission, DecidesFromTheHeaderBeforeTheCallIsRead) {
  const MainOnly permissions;
  const std::string app = "http://vellomira.localhost/";
  // Appended to the app origin below, this gives an address that is on the origin and yet too
  // long. Length is then the only reason left for the refusal, which has the same text as a
  // missing grant.
  const std::string far_address(kMaxCallerAddressBytes + 1, 'x');
  const std::string long_name(kMaxCommandNameBytes + 1, 'a');
  const std::size_t mib = 1 << 20;
  struct Case {
    std::string window;
    std::string command;
    std::string url;
    // The size announced in the header. No text of that size is ever built in this test, since
    // admission works from the number alone.
    std::size_t length;
    // What the page already has waiting: the number of calls in flight, then whether one of them
    // is large. The default {} is a page with nothing waiting.
    PageLoad load;
    bool admitted;
    bool large;
    std::string refusal;
  };
  // Limits are tested on both sides. With kMaxCallsInFlight - 1 calls waiting one more is
  // admitted, with kMaxCallsInFlight it is not. A length of kInlineCallBytes / 3 is still small
  // and one more is large. While a large call waits, a 40-byte call passes but another large one
  // is refused as busy.
  const Case cases[] = {
      {"main", "plugin:app|version", app, 40, {}, true, false, ""},
      {"main", "wordlist_import", app, 2 * mib, {}, true, true, ""},
      {"main", "no_such_command", app, 40, {}, true, false, ""},  // the handler says "not found"
      // No grant at all: refused by name, however long the call, whatever the command.
      {"external", "plugin:app|version", "http://127.0.0.1:9/", mib, {}, false, false,
       "Command plugin:app|version not allowed by ACL"},
      {"external", "no_such_command", "http://127.0.0.1:9/", 40, {}, false, false,
       "Command no_such_command not allowed by ACL"},
      {"main", "plugin:app|version", "https://example.com/", mib, {}, false, false,
       "Command plugin:app|version not allowed by ACL"},
      {"main", "plugin:app|version", "data:text/html,", 40, {}, false, false,
       "Command plugin:app|version not allowed by ACL"},
      {"main", "plugin:app|version", app + far_address, 40, {}, false, false,
       "Command plugin:app|version not allowed by ACL"},
      {"main", "plugin:window|set_title", app, 40, {}, false, false, "Command plugin:window|set_title not allowed by ACL"},
      {"main", long_name, app, 40, {}, false, false, "malformed bridge call: the command name is longer than 256 bytes"},
      {"main", "wordlist_import", app, 4 * mib + 1, {}, false, false, "bridge message refused: larger than 4 MiB"},
      // What the page already has waiting.
      {"main", "plugin:app|version", app, 40, {kMaxCallsInFlight - 1, false}, true, false, ""},
      {"main", "plugin:app|version", app, 40, {kMaxCallsInFlight, false}, false, false, too_many_calls_message()},
      {"main", "plugin:app|version", app, 40, {1, true}, true, false, ""},
      {"main", "wordlist_import", app, kInlineCallBytes / 3, {}, true, false, ""},
      {"main", "wordlist_import", app, kInlineCallBytes / 3 + 1, {}, true, true, ""},
      {"main", "wordlist_import", app, mib, {1, true}, false, false, large_call_busy_message()},
  };
  for (const Case& c : cases) {
    // The window's name is used for the webview label too, so these cases do not tell the two
    // apart.
    const Admission got = admit_call(&permissions, "http://vellomira.localhost", c.window, c.window,
                                     {c.command, c.url, c.length}, c.load);
    // The command is cut to 40 characters so that the overlong name does not flood a failure
    // message.
    const std::string what = c.window + " " + c.command.substr(0, 40) + " " + std::to_string(c.length);
    // All three results are compared in each case, so a refused call must also report large as
    // false, and an admitted one must carry an empty refusal.
    EXPECT_EQ(got.admitted, c.admitted) << what;
    EXPECT_EQ(got.large, c.large) << what;
    EXPECT_EQ(got.refusal, c.refusal) << what;
  }
  // Without a grant table nothing is admitted.
  EXPECT_FALSE(admit_call(nullptr, "http://vellomira.localhost", "main", "main", {"plugin:app|version", app, 40}, {})
                   .admitted);
}

// Once admitted, the text is held to its command's size (after the nesting check, which
// names the fault more precisely).
TEST(CallAdmission, TheCallTextIsHeldToItsCommandsSize) {
  // The padding goes into args.path, and the surrounding JSON adds some 50 bytes. A padding of 16
  // << 10 (16384) thus makes a text just over 16 KiB, while 60 << 10 leaves ample room below 64
  // KiB.
  auto call_of = [](const std::string& command, std::size_t padding) {
    return json{{"id", 1}, {"cmd", command}, {"args", {{"path", std::string(padding, 'p')}}}}.dump();
  };
  struct Case {
    std::string command;
    std::size_t padding;
    std::string error;  // empty: parsed
  };
  // Bounds differ by command: 3 MiB passes for the two imports, while wordlist_save and
  // study_grade stop at 64 KiB. Past 4 MiB wordlist_import gets the general message, which names
  // no command.
  const Case cases[] = {
      {"plugin:path|normalize", 4096, ""},
      {"plugin:path|normalize", 16 << 10, "bridge message refused: plugin:path|normalize takes at most 16 KiB"},
      {"plugin:event|emit", 60 << 10, ""},
      {"plugin:event|emit", 64 << 10, "bridge message refused: plugin:event|emit takes at most 64 KiB"},
      {"wordlist_save", 64 << 10, "bridge message refused: wordlist_save takes at most 64 KiB"},
      {"wordlist_import", 3 << 20, ""},
      {"wordlist_import", 4 << 20, "bridge message refused: larger than 4 MiB"},
      {"study_import", 3 << 20, ""},
      {"study_grade", 64 << 10, "bridge message refused: study_grade takes at most 64 KiB"},
  };
  for (const Case& c : cases) {
    // The command name is passed beside the text, as it would be known from the header before the
    // text is read. An empty error in the table means the call must parse and keep its name and
    // address.
    auto parsed = parse_bridge_call(call_of(c.command, c.padding), c.command, "http://vellomira.localhost/");
    if (c.error.empty()) {
      ASSERT_TRUE(parsed) << c.command << " " << parsed.error().message;
      EXPECT_EQ(parsed->command, c.command);
      EXPECT_EQ(parsed->caller_url, "http://vellomira.localhost/");
    } else {
      ASSERT_FALSE(parsed) << c.command << " " << c.padding;
      EXPECT_EQ(parsed.error().message, c.error);
    }
  }
  // The nesting check comes first.
  const std::string deep = R"({"id":1,"cmd":"plugin:app|version","args":{"a":)" + std::string(200000, '[') +
                           std::string(200000, ']') + "}}";
  // This text is about 400 kB, below the general 4 MiB bound. The expected message is the nesting
  // one, so a size message here would mean the two checks had changed places.
  EXPECT_EQ(parse_bridge_call(deep, "plugin:app|version", "").error().message,
            "bridge message refused: nested deeper than 32 levels");
  // The call's own name is the one run (and checked again by the dispatch).
  EXPECT_EQ(parse_bridge_call(call_of("wordlist_clear", 1), "wordlist_clear\xEF\xBF\xBD", "")->command, "wordlist_clear");
}

// The script is a template whose policy placeholder must be replaced by a JSON object. The search
// for the object's opening is textual, so it also depends on the order of the fields: appOrigin,
// local, remote.
TEST(CallAdmission, TheForwarderIsToldItsWindowsGrantsAndBounds) {
  const std::string script = bridge_forwarder_script({"http://vellomira.localhost", true, false});
  EXPECT_EQ(script.find("/* policy */ null"), std::string::npos);
  EXPECT_NE(script.find(R"({"appOrigin":"http://vellomira.localhost","local":true,"remote":false,)"), std::string::npos)
      << script.substr(script.size() - 400);
  EXPECT_NE(script.find("\"maxInFlight\":32"), std::string::npos);
}

TEST(EventHub, AWindowHoldsABoundedNumberOfListeners) {
  EventHub hub;
  // The same event and the same last argument are registered each time, and each registration
  // counts towards the bound: duplicates are not merged.
  for (std::size_t i = 0; i < kMaxListenersPerWindow; ++i) ASSERT_TRUE(hub.listen("main", "tick", 1));
  EXPECT_FALSE(hub.listen("main", "tick", 1));
  EXPECT_TRUE(hub.listen("other", "tick", 1));  // per window
  // Forgetting the window drops its listeners and gives back its whole allowance. The final count
  // of 2 is the one new listener of main plus the one of other, so none of the earlier ones
  // survived.
  hub.forget_window("main");
  EXPECT_TRUE(hub.listen("main", "tick", 1));
  EXPECT_EQ(hub.listeners_of("tick", std::nullopt).size(), 2u);
}

TEST(AppOriginAddress, AcceptsOnlyTheOriginItself) {
  const std::string origin = "http://vellomira.localhost";
  struct Case {
    const char* address;
    bool local;
  };
  // The refused addresses include those that a plain prefix comparison would let through: a port
  // after the host, a longer host name that begins with the origin's, and an @ that turns the
  // origin's host into user information for evil.test.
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
  // A channel is the prefix followed by a decimal number that fits a signed 64-bit integer. The
  // bad ones lack the prefix, the digits, or a valid digit, or overflow: 9223372036854775808 is
  // one above INT64_MAX, while INT64_MAX itself is accepted below.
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
  // The expected text names the command as check, without its plugin:updater| part.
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
  // Gives an empty string for success, otherwise the error text with the common prefix cut off by
  // length. It is generic because the three readers return different result types.
  auto problem = [&](const auto& result) { return result ? std::string() : result.error().message.substr(prefix.size()); };
  for (const auto& c : cases) {
    call.arguments = {{"v", c.value}};
    EXPECT_EQ(problem(optional_bool_argument(call, "v")), c.as_bool) << c.value;
    EXPECT_EQ(problem(optional_string_argument(call, "v")), c.as_string) << c.value;
    // The maximum of 999 is inclusive: 1000 is out of range and 999 is read below. Negative and
    // fractional numbers are reported as a wrong type, not as out of range.
    EXPECT_EQ(problem(optional_unsigned_argument(call, "v", 999)), c.as_unsigned) << c.value;
  }
  call.arguments = json::object();
  EXPECT_EQ(optional_bool_argument(call, "v").value(), std::nullopt);
  call.arguments = {{"v", 999}};
  EXPECT_EQ(optional_unsigned_argument(call, "v", 999).value(), 999u);

  call.command = "plugin:window|monitor_from_point";
  // This argument is required, so null is an error here, unlike with the optional readers.
  // 2147483648.0 is one above the largest 32-bit int, and 1e300 would have no defined result if it
  // were simply cast.
  for (const json& bad : {json(1e300), json(-1e300), json(2147483648.0), json("1"), json(nullptr)}) {
    call.arguments = {{"x", bad}};
    EXPECT_FALSE(int_argument(call, "x")) << bad;
  }
  // A whole number stored as floating point is accepted and becomes -12.
  call.arguments = {{"x", -12.0}};
  EXPECT_EQ(int_argument(call, "x").value(), -12);
}

// A JSON parser that insists on valid Unicode rejects an escaped half of a surrogate pair, though
// a page's strings may contain one. The text is therefore rewritten by protect_lone_surrogates
// before parsing, and to_json_text puts the original escapes back when writing.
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
    // Parsed values are compared and not texts, because the writer may spell a character
    // differently from the page, for example raw instead of as an escape.
    EXPECT_EQ(json::parse(protect_lone_surrogates(back)), parsed) << text;
    // What the page reads back is what it sent.
    EXPECT_EQ(restore_lone_surrogates(parsed.dump(-1, ' ', false)), back) << text;
  }
  // Here the exact spelling is fixed: a lone half returns as its escape, the escaped backslash
  // stays doubled, and raw U+FDD0 stays raw.
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates(R"(["x\ud800y"])"))), R"(["x\ud800y"])");
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates(R"(["\\ud800"])"))), R"(["\\ud800"])");
  EXPECT_EQ(to_json_text(json::parse(protect_lone_surrogates("[\"\xEF\xB7\x90\"]"))), "[\"\xEF\xB7\x90\"]");
  // Invalid UTF-8 from the host side never stops a reply from being written.
  EXPECT_EQ(to_json_text(json(std::string("a\xFF"))), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace vellomira::shell
