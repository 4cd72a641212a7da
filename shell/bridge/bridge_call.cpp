/*
 * Turns the text a page sends into a BridgeCall, and gives command handlers typed access to its
 * arguments. A call arrives either in an envelope with the page's address or as bare text with the
 * command name and address beside it; both ways meet in parse_call_text, which tests size and
 * nesting before it parses. The argument readers look a name up, check its JSON kind and report a
 * bad value as an error text naming the command and argument. Replies go back out through
 * to_json_text.
 */
#include "shell/bridge/bridge_call.h"

#include "shell/bridge/call_admission.h"
#include "shell/bridge/lone_surrogates.h"
#include "common/json_nesting.h"

#include <climits>

namespace vellomira::shell {

using json = nlohmann::ordered_json;

namespace {

// The call's own text, {id, cmd, args}. With `announced` (the name the forwarder sent
// beside it), the text is held to that command's size. The call's own name is the one
// dispatched (and checked again there): the announced copy crossed the engine as a C
// string, which cannot carry a NUL or a lone surrogate as the page wrote it.
Result<BridgeCall> parse_call_text(std::string_view call_text, std::string caller_url,
                                   const std::string_view* announced) {
  // Size and depth are tested on the raw text, so an oversized or deeply nested call is refused
  // before a JSON tree is built for it.
  if (call_text.size() > kMaxBridgeMessageBytes) return Error{"bridge message refused: larger than 4 MiB"};
  if (!json_nesting_within(call_text, kMaxBridgeNesting)) {
    return Error{"bridge message refused: nested deeper than " + std::to_string(kMaxBridgeNesting) + " levels"};
  }
  // Skipped for enveloped calls, which come with no announced name; only the general limit holds
  // for them here. The shift turns bytes into KiB for the message: 65536 becomes 64.
  if (announced && call_text.size() > max_call_bytes(*announced)) {
    return Error{"bridge message refused: " + std::string(*announced) + " takes at most " +
                 std::to_string(max_call_bytes(*announced) >> 10) + " KiB"};
  }
  // With exceptions off, bad JSON yields a discarded value, which is not an object and so ends in
  // the error below.
  json call = json::parse(protect_lone_surrogates(call_text), nullptr, false);
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
    return Error{"malformed bridge call: no command name"};
  }
  BridgeCall out;
  out.command = std::move(call["cmd"].get_ref<std::string&>());
  if (auto args = call.find("args"); args != call.end() && !args->is_null()) {
    if (!args->is_object()) return Error{"malformed bridge call: the arguments are not an object"};
    out.arguments = std::move(*args);  // moved: a copy would walk the whole tree again
  } else {
    // Missing and null arguments both become an empty object, so a successful parse always carries
    // an object.
    out.arguments = json::object();
  }
  out.caller_url = std::move(caller_url);
  return out;
}

}  // namespace

Result<BridgeCall> parse_bridge_message(std::string_view message_json) {
  if (message_json.size() > kMaxBridgeMessageBytes) return Error{"bridge message refused: larger than 4 MiB"};
  // The forwarder's envelope is flat; the call inside it is checked on its own below.
  if (!json_nesting_within(message_json, 2)) return Error{"malformed bridge message"};
  json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("call") || !message["call"].is_string() ||
      !message.contains("href") || !message["href"].is_string()) {
    return Error{"malformed bridge message"};
  }
  // The call text is passed as a view into `message`, which lives until the return; only the
  // separate href string is moved out.
  return parse_call_text(message["call"].get_ref<const std::string&>(),
                         std::move(message["href"].get_ref<std::string&>()), nullptr);
}

Result<BridgeCall> parse_bridge_call(std::string_view call_text, std::string_view command, std::string caller_url) {
  return parse_call_text(call_text, std::move(caller_url), &command);
}

// A bare prefix match would also accept an address that continues the origin with `.other` or
// `:81`, which is another host or port. The origin must therefore be followed by nothing or by the
// start of a path, query or fragment. Pass `app_origin` without a trailing slash: with one, the
// rest of a normal page address would start with a letter and be refused.
bool is_app_origin_address(std::string_view address, std::string_view app_origin) {
  if (!address.starts_with(app_origin)) return false;
  const std::string_view rest = address.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string not_found_message(std::string_view key) { return "Command " + std::string(key) + " not found"; }
std::string not_allowed_message(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}
std::string not_available_message(std::string_view key) {
  return "Command " + std::string(key) + " is not available on this platform";
}

std::string invalid_arguments_message(std::string_view command, std::string_view argument, std::string_view problem) {
  return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
         "`: " + std::string(problem);
}

namespace {

// The command's own name: "open_url", or "title" of "plugin:window|title".
std::string_view command_name(std::string_view key) {
  // A bar alone is not enough: without the `plugin:` prefix the key is returned whole, and so is a
  // plugin key with no bar. The result is a view into `key`, which must outlive it.
  const std::size_t bar = key.find('|');
  return key.starts_with("plugin:") && bar != std::string_view::npos ? key.substr(bar + 1) : key;
}

// The pointer refers into `call.arguments` and is valid only while that object lives unchanged.
// Arguments that are not an object count as having no such name.
const json* find_argument(const Invocation& call, std::string_view name) {
  if (!call.arguments.is_object()) return nullptr;
  auto it = call.arguments.find(std::string(name));
  return it == call.arguments.end() ? nullptr : &*it;
}

// The argument `name`, present and of the JSON kind `is_kind` checks, or the invalid-arguments text.
Result<const json*> required_argument(const Invocation& call, std::string_view name, bool (json::*is_kind)() const noexcept,
                                      std::string_view expected) {
  const json* value = find_argument(call, name);
  const std::string_view command = command_name(call.command);
  // An explicit null is reported as a missing key, not as a wrong type.
  if (!value || value->is_null()) {
    return Error{invalid_arguments_message(
        command, name, "command " + std::string(command) + " missing required key " + std::string(name))};
  }
  if (!(value->*is_kind)()) {
    return Error{invalid_arguments_message(
        command, name, std::string("invalid type: ") + value->type_name() + ", expected " + std::string(expected))};
  }
  return value;
}

// The argument `name` when present and not null, of the kind `is_kind` checks; nullptr when
// absent or null.
Result<const json*> optional_argument(const Invocation& call, std::string_view name,
                                      bool (json::*is_kind)() const noexcept, std::string_view expected) {
  const json* value = find_argument(call, name);
  // The cast makes this a success that holds a null pointer, which callers must tell apart from an
  // error.
  if (!value || value->is_null()) return static_cast<const json*>(nullptr);
  if (!(value->*is_kind)()) {
    return Error{invalid_arguments_message(command_name(call.command), name,
                                           std::string("invalid type: ") + value->type_name() + ", expected " +
                                               std::string(expected))};
  }
  return value;
}

}  // namespace

Result<std::optional<bool>> optional_bool_argument(const Invocation& call, std::string_view name) {
  auto value = optional_argument(call, name, &json::is_boolean, "a boolean");
  if (!value) return value.error();
  // Two layers are unwrapped: the error was handled above, and a null pointer means absent. A sent
  // `false` thus returns an optional holding false, not an empty one.
  return value.value() ? std::optional<bool>(value.value()->get<bool>()) : std::nullopt;
}

Result<std::optional<std::string>> optional_string_argument(const Invocation& call, std::string_view name) {
  auto value = optional_argument(call, name, &json::is_string, "a string");
  if (!value) return value.error();
  return value.value() ? std::optional<std::string>(value.value()->get<std::string>()) : std::nullopt;
}

Result<std::optional<std::uint64_t>> optional_unsigned_argument(const Invocation& call, std::string_view name,
                                                                std::uint64_t max) {
  constexpr std::string_view kExpected = "a whole number not below 0";
  auto value = optional_argument(call, name, &json::is_number_integer, kExpected);
  if (!value) return value.error();
  if (!value.value()) return std::optional<std::uint64_t>();
  // The parser stores a non-negative whole number as unsigned and a negative one as signed.
  // Without this test, -1 would be read below as 18446744073709551615 and pass whenever `max`
  // allows that much. A number written as 5.0 is a float and has already been refused.
  if (value.value()->is_number_integer() && !value.value()->is_number_unsigned() && value.value()->get<std::int64_t>() < 0) {
    return Error{invalid_arguments_message(command_name(call.command), name,
                                           "invalid type: number, expected " + std::string(kExpected))};
  }
  const std::uint64_t number = value.value()->get<std::uint64_t>();
  if (number > max) {
    return Error{invalid_arguments_message(command_name(call.command), name,
                                           "out of range: at most " + std::to_string(max))};
  }
  return std::optional<std::uint64_t>(number);
}

Result<int> int_argument(const Invocation& call, std::string_view name) {
  auto value = required_argument(call, name, &json::is_number, "a number");
  if (!value) return value.error();
  const double number = value.value()->get<double>();
  // Checked as a double first: converting an out-of-range value to int is undefined.
  if (!(number >= INT_MIN && number <= INT_MAX)) {
    return Error{invalid_arguments_message(command_name(call.command), name, "out of range for a position")};
  }
  // The fraction is dropped toward zero: 12.9 gives 12 and -0.5 gives 0.
  return static_cast<int>(number);
}

Result<std::string> string_argument(const Invocation& call, std::string_view name) {
  auto value = required_argument(call, name, &json::is_string, "a string");
  if (!value) return value.error();
  return value.value()->get<std::string>();
}

Result<std::int64_t> integer_argument(const Invocation& call, std::string_view name) {
  auto value = required_argument(call, name, &json::is_number_integer, "an integer");
  if (!value) return value.error();
  return value.value()->get<std::int64_t>();
}

// Reads a channel id from its text form: `__CHANNEL__:42` gives 4, then 42. At least one digit
// must follow the prefix, and a sign, space or other character refuses the whole value.
Result<std::int64_t> channel_argument(const Invocation& call, std::string_view name) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  auto text = string_argument(call, name);
  if (!text) return text.error();
  const std::string& value = text.value();
  std::int64_t id = 0;
  bool digits = value.size() > kPrefix.size() && value.starts_with(kPrefix);
  for (std::size_t i = kPrefix.size(); digits && i < value.size(); ++i) {
    // Checked before the step, so an overlong number is refused without overflowing.
    digits = value[i] >= '0' && value[i] <= '9' && id <= (INT64_MAX - (value[i] - '0')) / 10;
    if (digits) id = id * 10 + (value[i] - '0');
  }
  if (!digits) return Error{invalid_arguments_message(command_name(call.command), name, "expected a channel")};
  return id;
}

std::string to_json_text(const json& value) {
  // Invalid UTF-8 is replaced rather than thrown on, so a bad byte in a value does not lose the
  // whole reply. Surrogates are restored on the finished text, the mirror of protecting them
  // before the parse.
  return restore_lone_surrogates(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace vellomira::shell
