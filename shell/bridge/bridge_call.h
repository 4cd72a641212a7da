// What a page's call looks like on arrival, and the bridge's own rejection texts.
#pragma once

#include <cstdint>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/window_shell.h"
#include "common/result.h"

namespace vellomira::shell {

struct BridgeCall {
  std::string command;
  nlohmann::ordered_json arguments;  // always an object
  std::string caller_url;    // the calling frame's address, read in the bridge's own world
};

// Limits on a page's message, checked on its text before any tree is built. The pages' own
// calls are a few hundred bytes nested three deep; a word list import, the largest, stays
// far below the size. Deeper or larger messages are refused, whoever sent them.
inline constexpr std::size_t kMaxBridgeMessageBytes = 4 << 20;
inline constexpr int kMaxBridgeNesting = 32;

// The forwarder's message: {"call": "<JSON text of {id, cmd, args}>", "href": "<address>"}.
Result<BridgeCall> parse_bridge_message(std::string_view message_json);
// The call's text ({id, cmd, args}) that the forwarder sent beside `command`, the name it
// announced: held to that command's size (`max_call_bytes`).
Result<BridgeCall> parse_bridge_call(std::string_view call_text, std::string_view command, std::string caller_url);

// True when `address` (as a browser serialises it) is on `app_origin` ("http://host"):
// the same scheme and host, and no port, user name or other host behind them.
bool is_app_origin_address(std::string_view address, std::string_view app_origin);

std::string not_found_message(std::string_view command_key);
std::string not_allowed_message(std::string_view command_key);
std::string not_available_message(std::string_view command_key);

// Argument extraction: a missing or wrongly typed argument gives the invalid-arguments
// text, which names the argument and the command.
Result<std::string> string_argument(const Invocation& call, std::string_view name);
Result<std::int64_t> integer_argument(const Invocation& call, std::string_view name);
// Optional arguments: absent or null gives nothing; a value of another kind (or, for
// numbers, outside [0, max]) gives the invalid-arguments text. Never an exception.
Result<std::optional<bool>> optional_bool_argument(const Invocation& call, std::string_view name);
Result<std::optional<std::string>> optional_string_argument(const Invocation& call, std::string_view name);
Result<std::optional<std::uint64_t>> optional_unsigned_argument(const Invocation& call, std::string_view name,
                                                                std::uint64_t max);
// A required number that fits an int (screen coordinates).
Result<int> int_argument(const Invocation& call, std::string_view name);
// A page Channel ("__CHANNEL__:<callback id>"), or nothing when the argument is absent.
Result<std::int64_t> channel_argument(const Invocation& call, std::string_view name);
std::string invalid_arguments_message(std::string_view command, std::string_view argument, std::string_view problem);

// JSON text that is always written, whatever the strings hold (invalid UTF-8 is replaced).
std::string to_json_text(const nlohmann::ordered_json& value);

}  // namespace vellomira::shell
