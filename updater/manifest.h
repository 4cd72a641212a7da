#pragma once
// The JSON document an update endpoint returns, and the choice of the platform entry.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "updater/error.h"
#include "updater/log.h"
#include "updater/rfc3339.h"
#include "updater/version.h"

namespace vellomira::updater {

struct PlatformEntry {
  std::string url;  // serialised
  std::string signature;
  bool operator==(const PlatformEntry&) const = default;
};

struct UpdateManifest {
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<Timestamp> pub_date;
  // Per-platform form when set; otherwise the flat form's url and signature apply to every key.
  std::optional<std::map<std::string, PlatformEntry>> platforms;
  PlatformEntry flat;

  // Reads `version` (or `name`, leading "v"s removed), `notes`, `pub_date`, and either
  // `platforms` or the top-level `url` and `signature`. Other keys are ignored.
  static Expected<UpdateManifest> from_json(const nlohmann::json& document);

  // The entry for one platform key.
  Expected<PlatformEntry> entry_for(const std::string& key) const;

  // A readable one-line form for the debug log.
  std::string describe() const;
};

// Candidate keys: os-arch-kind first when a package kind is recorded, then os-arch.
std::vector<std::string> platform_candidates(std::string_view os, std::string_view arch, std::string_view bundle_type);

// With a custom target only that key is tried and its failure is passed on unchanged.
Expected<PlatformEntry> resolve_platform_entry(const UpdateManifest& manifest,
                                               const std::optional<std::string>& custom_target,
                                               const std::vector<std::string>& candidates, const LogSink& log);

}  // namespace vellomira::updater
