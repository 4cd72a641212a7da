// The command bridge in an app window's web view: the page scripts, and the script
// message handler (with reply) in the bridge's own script world.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/bridge/call_admission.h"
#include "shell/bridge/page_scripts.h"

namespace vellomira::shell::gtk {

// May be called from any thread; only its first call counts.
using BridgeReply = std::function<void(bool ok, nlohmann::ordered_json value)>;

// Where a window's page calls go, on the UI thread. `admit` decides from the call's header
// alone; only an admitted call's text is read, and handed to `deliver` (`large` ones are
// to be parsed off the UI thread).
struct BridgeMessageSink {
  std::function<Admission(const std::string& window_label, const CallHeader& header, PageLoad load)> admit;
  std::function<void(const std::string& window_label, std::string command, std::string caller_url,
                     std::string call_text, bool large, BridgeReply reply)>
      deliver;
};

// Adds the bridge scripts (then `extra_scripts`) to `content` and routes its messages to
// `sink`. `sink` must outlive the content manager.
void install_page_bridge(WebKitUserContentManager* content, const std::string& window_label,
                         const ForwarderPolicy& policy, const std::vector<std::string>& extra_scripts,
                         const BridgeMessageSink* sink);

// Runs the page's callback `id` with `payload`, passed as a function argument.
void run_page_callback(WebKitWebView* view, std::int64_t id, const nlohmann::ordered_json& payload);

}  // namespace vellomira::shell::gtk
