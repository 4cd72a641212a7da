// The module manifests and the capability's grant table, generated at build time from
// modules.json (see generator/). Static data; read from any thread.
#pragma once

#include <span>
#include <string_view>

namespace vellomira::host::permissions {

struct PermissionEntry {
  std::string_view identifier;  // "allow-set-title" / "deny-set-title"
  std::string_view command;     // "set_title"
  bool allows;                  // allow- permissions allow their command, deny- ones deny it
};

struct ModuleManifest {
  std::string_view name;        // "core:window"; "core" is the umbrella manifest
  std::string_view module_key;  // "window", as in "plugin:window|title"; empty for the umbrella
  std::span<const std::string_view> default_set;
  std::span<const PermissionEntry> permissions;
};

std::span<const ModuleManifest> module_manifests();
// Command keys the capability grants, in byte order.
std::span<const std::string_view> granted_keys();
// Window-label patterns of the capability's single grant.
std::span<const std::string_view> capability_windows();
// True when the grant is for pages of the app origin only.
bool capability_is_local();

}  // namespace vellomira::host::permissions
