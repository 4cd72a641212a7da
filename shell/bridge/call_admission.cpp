#include "shell/bridge/call_admission.h"

#include "shell/bridge/bridge_call.h"

namespace vellomira::shell {

std::size_t max_call_bytes(std::string_view command_key) {
  if (command_key == "wordlist_import" || command_key == "study_import") return kMaxBridgeMessageBytes;
  if (command_key.starts_with("plugin:path|")) return 16 << 10;
  return 64 << 10;
}

std::string too_many_calls_message() {
  return "Too many calls from this page at once: at most " + std::to_string(kMaxCallsInFlight) +
         " may wait for an answer";
}

std::string large_call_busy_message() {
  return "A large call from this page is still being read: wait for its answer";
}

Admission admit_call(const CommandPermissions* permissions, std::string_view app_origin,
                     std::string_view window_label, std::string_view webview_label, const CallHeader& header,
                     PageLoad load) {
  auto refuse = [](std::string text) { return Admission{false, false, std::move(text)}; };
  if (header.command.size() > kMaxCommandNameBytes) {
    return refuse("malformed bridge call: the command name is longer than " + std::to_string(kMaxCommandNameBytes) +
                  " bytes");
  }
  const bool local = is_app_origin_address(header.caller_url, app_origin);
  // A caller that holds no grant at all (another origin, the window `external`) is refused
  // whatever it names; so is one refused this command.
  if (!permissions || header.caller_url.size() > kMaxCallerAddressBytes ||
      !permissions->grants_any(window_label, webview_label, local, header.caller_url) ||
      permissions->check(header.command, window_label, webview_label, local, header.caller_url) ==
          CommandAccess::refused) {
    return refuse(not_allowed_message(header.command));
  }
  // A UTF-16 unit is at least one byte of UTF-8, so this refuses nothing the parser would take.
  if (header.call_length > kMaxBridgeMessageBytes) return refuse("bridge message refused: larger than 4 MiB");
  if (load.in_flight >= kMaxCallsInFlight) return refuse(too_many_calls_message());
  const bool large = header.call_length > kInlineCallBytes / 3;  // up to three bytes a unit
  if (large && load.large_in_flight) return refuse(large_call_busy_message());
  return Admission{true, large, {}};
}

}  // namespace vellomira::shell
