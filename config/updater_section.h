// The `updater` settings section as the update client reads it (endpoints and pubkey).
#pragma once

#include <nlohmann/json.hpp>

#include "config/app_config.h"

namespace vellomira::config {

nlohmann::json updater_section(const AppConfig& config);

}  // namespace vellomira::config
