#include "shell/bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge_call.h"

namespace vellomira::shell {

std::string bridge_metadata_script(std::string_view window_label, std::string_view webview_label) {
  // JSON text is a valid script expression; labels are never spliced in any other way.
  const std::string window = to_json_text(std::string(window_label));
  const std::string webview = to_json_text(std::string(webview_label));
  return "Object.defineProperty(window, '__VELLOMIRA_METADATA__', { value: Object.freeze({ currentWindow: "
         "Object.freeze({ label: " + window + " }), currentWebview: Object.freeze({ windowLabel: " + window +
         ", label: " + webview + " }) }) });";
}

}  // namespace vellomira::shell
