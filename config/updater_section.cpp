/*
 * Parses the section's stored JSON text anew on each call; malformed text throws.
 */
#include "config/updater_section.h"

namespace vellomira::config {

nlohmann::json updater_section(const AppConfig& config) {
  return nlohmann::json::parse(config.updater.section_json);
}

}  // namespace vellomira::config
