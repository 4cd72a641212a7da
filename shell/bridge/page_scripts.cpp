/*
 * Writes host values into page scripts as JSON text, so quotes or backslashes in them cannot end a
 * string early. One script is joined from pieces, the other is fixed source with one slot to fill.
 */
#include "shell/bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/call_admission.h"

namespace vellomira::shell {

std::string bridge_metadata_script(std::string_view window_label, std::string_view webview_label) {
  // JSON text is a valid script expression; labels are never spliced in any other way.
  const std::string window = to_json_text(std::string(window_label));
  const std::string webview = to_json_text(std::string(webview_label));
  // The property is neither writable nor configurable by default, and each object in it is frozen,
  // so page code cannot change the labels later.
  return "Object.defineProperty(window, '__VELLOMIRA_METADATA__', { value: Object.freeze({ currentWindow: "
         "Object.freeze({ label: " + window + " }), currentWebview: Object.freeze({ windowLabel: " + window +
         ", label: " + webview + " }) }) });";
}

std::string bridge_forwarder_script(const ForwarderPolicy& policy) {
  // These are the same limits and text that admit_call uses, so forwarder and host agree.
  const nlohmann::ordered_json values{{"appOrigin", policy.app_origin},
                                      {"local", policy.local},
                                      {"remote", policy.remote},
                                      {"maxCommandLength", kMaxCommandNameBytes},
                                      {"maxAddressLength", kMaxCallerAddressBytes},
                                      {"maxLength", kMaxBridgeMessageBytes},
                                      {"maxInFlight", kMaxCallsInFlight},
                                      {"tooManyCalls", too_many_calls_message()}};
  constexpr std::string_view kSlot = "/* policy */ null";
  std::string script(bridge_forwarder_script());
  // Without the slot the script is returned unchanged, with no policy.
  const std::size_t slot = script.rfind(kSlot);
  if (slot != std::string::npos) script.replace(slot, kSlot.size(), to_json_text(values));
  return script;
}

}  // namespace vellomira::shell
