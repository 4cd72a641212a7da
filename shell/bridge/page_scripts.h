// The scripts the bridge adds to every page of the app's windows, before the page's own.
#pragma once

#include <string>
#include <string_view>

namespace vellomira::shell {

// The bridge's own script world: the only world that may post to the host.
inline constexpr char kBridgeWorld[] = "vellomira-bridge";
inline constexpr char kBridgeHandler[] = "vellomiraBridge";

std::string_view bridge_forwarder_script();  // in kBridgeWorld, every frame; without a policy it posts nothing
// What the forwarder of one window is told: whether its pages on the app origin
// (`local`) and on other origins (`remote`) hold any grant, and the bounds on a call.
struct ForwarderPolicy {
  std::string app_origin;
  bool local = false;
  bool remote = false;
};
std::string bridge_forwarder_script(const ForwarderPolicy& policy);
std::string_view bridge_bootstrap_script();   // page world: invoke, callbacks, listeners
std::string_view bridge_global_api_script();  // page world: the global object
// Page world: the labels of the page's window and web view.
std::string bridge_metadata_script(std::string_view window_label, std::string_view webview_label);

}  // namespace vellomira::shell
