// The command bridge in an app window's web view: the page scripts, and the script
// message handler (with reply) in the bridge's own script world.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vellomira::shell::gtk {

// Called on the UI thread for every message; `reply` may be called from any thread, and
// only its first call counts.
using BridgeMessageSink = std::function<void(const std::string& window_label, const std::string& message_json,
                                             std::function<void(bool ok, nlohmann::ordered_json value)> reply)>;

// Adds the bridge scripts (then `extra_scripts`) to `content` and routes its messages to
// `sink`. `sink` must outlive the content manager.
void install_page_bridge(WebKitUserContentManager* content, const std::string& window_label,
                         const std::vector<std::string>& extra_scripts, const BridgeMessageSink* sink);

// Runs the page's callback `id` with `payload`, passed as a function argument.
void run_page_callback(WebKitWebView* view, std::int64_t id, const nlohmann::ordered_json& payload);

}  // namespace vellomira::shell::gtk
