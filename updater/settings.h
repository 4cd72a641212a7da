#pragma once
// The `updater` section of the application settings.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "updater/error.h"

namespace vellomira::updater {

enum class InstallMode { BasicUi, Quiet, Passive };

inline constexpr const char* kInsecureEndpoint =
    "The configured updater endpoint must use a secure protocol like `https`.";

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // serialised URLs, tried in order
  std::string pubkey;                  // base64 of a minisign public-key file; never logged
  InstallMode install_mode = InstallMode::Passive;
  std::vector<std::string> installer_args;
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;

  // Keys in camel case (`installMode`) or kebab case (`install-mode`); unknown keys are ignored.
  // Endpoints must parse as URLs and use https unless the insecure-transport flag is set.
  static Expected<UpdaterSettings> from_json(const nlohmann::json& section);
};

}  // namespace vellomira::updater
