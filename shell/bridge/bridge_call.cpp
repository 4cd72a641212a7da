#include "shell/bridge/bridge_call.h"

#include "shell/bridge/lone_surrogates.h"

namespace vellomira::shell {

using json = nlohmann::ordered_json;

Result<BridgeCall> parse_bridge_message(std::string_view message_json) {
  const json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("call") || !message["call"].is_string() ||
      !message.contains("href") || !message["href"].is_string()) {
    return Error{"malformed bridge message"};
  }
  const json call = json::parse(protect_lone_surrogates(message["call"].get<std::string>()), nullptr, false);
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
    return Error{"malformed bridge call: no command name"};
  }
  BridgeCall out;
  out.command = call["cmd"].get<std::string>();
  out.arguments = call.contains("args") && !call["args"].is_null() ? call["args"] : json::object();
  if (!out.arguments.is_object()) return Error{"malformed bridge call: the arguments are not an object"};
  out.caller_url = message["href"].get<std::string>();
  return out;
}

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
  const std::size_t bar = key.find('|');
  return key.starts_with("plugin:") && bar != std::string_view::npos ? key.substr(bar + 1) : key;
}

const json* find_argument(const Invocation& call, std::string_view name) {
  if (!call.arguments.is_object()) return nullptr;
  auto it = call.arguments.find(std::string(name));
  return it == call.arguments.end() ? nullptr : &*it;
}

}  // namespace

namespace {

// The argument `name`, present and of the JSON kind `is_kind` checks, or the invalid-arguments text.
Result<const json*> required_argument(const Invocation& call, std::string_view name, bool (json::*is_kind)() const noexcept,
                                      std::string_view expected) {
  const json* value = find_argument(call, name);
  const std::string_view command = command_name(call.command);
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

}  // namespace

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
  return restore_lone_surrogates(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace vellomira::shell
