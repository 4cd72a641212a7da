// The application's compiled-in settings. Every value comes from config/app.json,
// turned into static data by the build (config/generator), so nothing is read at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellomira::config {

// Settings of one window, under the names of the window-settings format.
struct WindowConfig {
  std::string_view label;
  bool create;
  std::string_view url;
  std::string_view title;
  double width;
  double height;
  bool center;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable, maximizable, minimizable, closable;
  bool fullscreen, maximized;
  bool visible, focus, focusable, decorations, shadow;
  bool transparent, always_on_top, always_on_bottom, skip_taskbar, content_protected, visible_on_all_workspaces;
  bool use_https_scheme;
  bool incognito;
  std::optional<std::string_view> data_directory;
  bool drag_drop_enabled;
  bool zoom_hotkeys_enabled;
  std::optional<bool> devtools;
  std::optional<std::string_view> theme;
  std::optional<std::string_view> user_agent;
  std::optional<std::string_view> proxy_url;
  bool javascript_disabled, browser_extensions_enabled;
  bool allow_link_preview;
  bool hidden_title, accept_first_mouse, disable_input_accessory_view;
};

struct SecurityConfig {
  std::optional<std::string_view> content_security_policy;
  bool freeze_prototypes;
  bool expose_global_bridge;
  std::optional<std::string_view> extra_headers_json;  // unset: no extra response headers
};

struct PackageInfo {
  std::string_view name;
  std::string_view version;
  std::string_view authors;
  std::string_view description;
  std::string_view build_name;
};

struct BuildInputs {
  std::string_view frontend_folder;
  std::string_view dev_server_url;
};

// Raw RGBA pixels, row by row, no padding.
struct RgbaImage {
  std::uint32_t width;
  std::uint32_t height;
  std::span<const std::uint8_t> rgba;
};

// Identity carried by the Windows build's executable resources.
struct WindowsResources {
  std::string_view company_name;
  std::string_view file_description;
  std::string_view product_name;
  std::string_view file_version;     // the shipped text reads one minor version lower
  std::string_view product_version;  // likewise
  std::string_view fixed_file_version;
  std::string_view fixed_product_version;
  std::uint32_t icon_group;
};

struct UpdateSettings {
  std::string_view primary_host;
  std::string_view fallback_host;
  std::span<const std::string_view> endpoints;  // tried in this order
  std::string_view pubkey;                      // Base64 of a minisign public-key file
  std::string_view section_json;                // the `updater` section as the update client reads it
};

struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view app_origin_host;
  std::string_view app_origin;  // "http://" + app_origin_host: what pages see, never with a port
  PackageInfo package;
  std::span<const WindowConfig> windows;
  SecurityConfig security;
  BuildInputs build;
  std::span<const std::string_view> bundle_icons;
  RgbaImage window_icon;
  WindowsResources windows_resources;
  UpdateSettings updater;

  // The window with this label, or nullptr.
  const WindowConfig* find_window(std::string_view label) const;
};

// The shipped configuration (generated from config/app.json).
const AppConfig& app_config();

}  // namespace vellomira::config
