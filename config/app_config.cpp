/*
 * Looks up a window's settings by exact label; the first match wins.
 */
#include "config/app_config.h"

namespace vellomira::config {

const WindowConfig* AppConfig::find_window(std::string_view label) const {
  for (const WindowConfig& window : windows) {
    if (window.label == label) return &window;
  }
  return nullptr;
}

}  // namespace vellomira::config
