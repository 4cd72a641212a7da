// Build step: turns config/app.json (and the window icon it names) into a C++ source file
// that defines the static AppConfig record.
//
// Usage: vellomira-config-gen <app.json> <output.cpp> [--version=TEXT] [--pubkey=BASE64]
// Paths inside app.json (icons) are relative to the folder holding app.json.
// --version and --pubkey, when given and not empty, replace app.json's `version` and
// `updater.pubkey`: a release build sets its version without editing the file, and the
// release tests build a reader that trusts their own key.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/c_string_literal.h"
#include "common/write_file.h"

namespace {

using nlohmann::json;

std::string sv(const std::string& s) {
  return "std::string_view{" + vellomira::c_string_literal(s) + ", " + std::to_string(s.size()) + "}";
}

std::string text(const json& object, const char* key) {
  const json& value = object.at(key);
  if (!value.is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
  return value.get<std::string>();
}

bool flag(const json& object, const char* key) {
  const json& value = object.at(key);
  if (!value.is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
  return value.get<bool>();
}

std::string number(const json& object, const char* key) {
  const json& value = object.at(key);
  if (!value.is_number()) throw std::runtime_error(std::string("\"") + key + "\" must be a number");
  std::ostringstream out;
  out.precision(17);
  out << value.get<double>();
  return out.str();
}

// Unset settings are absent from the file or null; both mean "no value at all".
bool is_unset(const json& object, const char* key) { return !object.contains(key) || object.at(key).is_null(); }

std::string optional_text(const json& object, const char* key) {
  return is_unset(object, key) ? "std::nullopt" : sv(text(object, key));
}
std::string optional_number(const json& object, const char* key) {
  return is_unset(object, key) ? "std::nullopt" : "std::optional<double>{" + number(object, key) + "}";
}
std::string optional_flag(const json& object, const char* key) {
  return is_unset(object, key) ? "std::nullopt" : std::string("std::optional<bool>{") + (flag(object, key) ? "true" : "false") + "}";
}
std::string b(bool v) { return v ? "true" : "false"; }

std::vector<unsigned char> read_rgba_png(const std::filesystem::path& path, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read icon " + path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode icon " + path.string() + ": " + image.message);
  }
  width = image.width;
  height = image.height;
  return pixels;
}

std::string window_record(const json& w) {
  std::ostringstream o;
  o << "  WindowConfig{\n"
    << "    .label = " << sv(text(w, "label")) << ",\n"
    << "    .create = " << b(flag(w, "create")) << ",\n"
    << "    .url = " << sv(text(w, "url")) << ",\n"
    << "    .title = " << sv(text(w, "title")) << ",\n"
    << "    .width = " << number(w, "width") << ",\n"
    << "    .height = " << number(w, "height") << ",\n"
    << "    .center = " << b(flag(w, "center")) << ",\n"
    << "    .x = " << optional_number(w, "x") << ",\n"
    << "    .y = " << optional_number(w, "y") << ",\n"
    << "    .min_width = " << optional_number(w, "minWidth") << ",\n"
    << "    .min_height = " << optional_number(w, "minHeight") << ",\n"
    << "    .max_width = " << optional_number(w, "maxWidth") << ",\n"
    << "    .max_height = " << optional_number(w, "maxHeight") << ",\n"
    << "    .resizable = " << b(flag(w, "resizable")) << ",\n"
    << "    .maximizable = " << b(flag(w, "maximizable")) << ",\n"
    << "    .minimizable = " << b(flag(w, "minimizable")) << ",\n"
    << "    .closable = " << b(flag(w, "closable")) << ",\n"
    << "    .fullscreen = " << b(flag(w, "fullscreen")) << ",\n"
    << "    .maximized = " << b(flag(w, "maximized")) << ",\n"
    << "    .visible = " << b(flag(w, "visible")) << ",\n"
    << "    .focus = " << b(flag(w, "focus")) << ",\n"
    << "    .focusable = " << b(flag(w, "focusable")) << ",\n"
    << "    .decorations = " << b(flag(w, "decorations")) << ",\n"
    << "    .shadow = " << b(flag(w, "shadow")) << ",\n"
    << "    .transparent = " << b(flag(w, "transparent")) << ",\n"
    << "    .always_on_top = " << b(flag(w, "alwaysOnTop")) << ",\n"
    << "    .always_on_bottom = " << b(flag(w, "alwaysOnBottom")) << ",\n"
    << "    .skip_taskbar = " << b(flag(w, "skipTaskbar")) << ",\n"
    << "    .content_protected = " << b(flag(w, "contentProtected")) << ",\n"
    << "    .visible_on_all_workspaces = " << b(flag(w, "visibleOnAllWorkspaces")) << ",\n"
    << "    .use_https_scheme = " << b(flag(w, "useHttpsScheme")) << ",\n"
    << "    .incognito = " << b(flag(w, "incognito")) << ",\n"
    << "    .data_directory = " << optional_text(w, "dataDirectory") << ",\n"
    << "    .drag_drop_enabled = " << b(flag(w, "dragDropEnabled")) << ",\n"
    << "    .zoom_hotkeys_enabled = " << b(flag(w, "zoomHotkeysEnabled")) << ",\n"
    << "    .devtools = " << optional_flag(w, "devtools") << ",\n"
    << "    .theme = " << optional_text(w, "theme") << ",\n"
    << "    .user_agent = " << optional_text(w, "userAgent") << ",\n"
    << "    .proxy_url = " << optional_text(w, "proxyUrl") << ",\n"
    << "    .javascript_disabled = " << b(flag(w, "javascriptDisabled")) << ",\n"
    << "    .browser_extensions_enabled = " << b(flag(w, "browserExtensionsEnabled")) << ",\n"
    << "    .allow_link_preview = " << b(flag(w, "allowLinkPreview")) << ",\n"
    << "    .hidden_title = " << b(flag(w, "hiddenTitle")) << ",\n"
    << "    .accept_first_mouse = " << b(flag(w, "acceptFirstMouse")) << ",\n"
    << "    .disable_input_accessory_view = " << b(flag(w, "disableInputAccessoryView")) << ",\n"
    << "  },\n";
  return o.str();
}

struct Overrides {
  std::string version;
  std::string pubkey;
};

std::string generate(const std::filesystem::path& config_path, const Overrides& overrides) {
  std::ifstream in(config_path);
  if (!in) throw std::runtime_error("cannot open " + config_path.string());
  json c = json::parse(in, nullptr, true, /*ignore_comments=*/false);
  if (!overrides.version.empty()) c["version"] = overrides.version;
  if (!overrides.pubkey.empty()) c.at("updater")["pubkey"] = overrides.pubkey;
  const std::filesystem::path base = config_path.parent_path();

  const std::string origin_host = text(c, "app_origin_host");
  const json& package = c.at("package");
  const json& security = c.at("security");
  const json& build = c.at("build");
  const json& bundle = c.at("bundle");
  const json& res = c.at("windows_resources");
  const json& hosts = c.at("update_hosts");
  const std::string manifest_path = text(c, "update_manifest_path");

  // The update client reads exactly the `updater` section; the endpoints are built from the
  // two host settings so that no address is written twice.
  json updater = c.at("updater");
  if (updater.contains("endpoints")) throw std::runtime_error("write the update hosts under \"update_hosts\", not \"updater.endpoints\"");
  const std::vector<std::string> endpoints = {
      "https://" + text(hosts, "primary") + manifest_path,
      "https://" + text(hosts, "fallback") + manifest_path,
  };
  updater["endpoints"] = endpoints;
  const std::string pubkey = text(updater, "pubkey");

  unsigned icon_w = 0, icon_h = 0;
  const std::vector<unsigned char> icon = read_rgba_png(base / text(bundle, "window_icon"), icon_w, icon_h);
  if (icon_w != 32 || icon_h != 32) throw std::runtime_error("the window icon must be 32 x 32 pixels");

  std::ostringstream o;
  o << "// Generated from app.json by vellomira-config-gen. Do not edit.\n"
    << "#include \"config/app_config.h\"\n\n"
    << "namespace vellomira::config {\nnamespace {\n\n";

  o << "constexpr WindowConfig kWindows[] = {\n";
  for (const json& w : c.at("windows")) o << window_record(w);
  o << "};\n\n";

  o << "constexpr std::string_view kBundleIcons[] = {\n";
  for (const json& icon_path : bundle.at("icons")) o << "  " << sv(icon_path.get<std::string>()) << ",\n";
  o << "};\n\n";

  o << "constexpr std::uint8_t kWindowIcon[" << icon.size() << "] = {";
  for (std::size_t i = 0; i < icon.size(); ++i) o << (i % 16 == 0 ? "\n  " : " ") << static_cast<unsigned>(icon[i]) << ",";
  o << "\n};\n\n";

  o << "constexpr std::string_view kEndpoints[] = {\n";
  for (const std::string& e : endpoints) o << "  " << sv(e) << ",\n";
  o << "};\n\n";

  std::string extra_headers = "std::nullopt";
  if (!is_unset(security, "extra_headers")) extra_headers = sv(security.at("extra_headers").dump());

  o << "constexpr AppConfig kConfig{\n"
    << "  .product_name = " << sv(text(c, "product_name")) << ",\n"
    << "  .version = " << sv(text(c, "version")) << ",\n"
    << "  .identifier = " << sv(text(c, "identifier")) << ",\n"
    << "  .app_origin_host = " << sv(origin_host) << ",\n"
    << "  .app_origin = " << sv("http://" + origin_host) << ",\n"
    << "  .package = PackageInfo{\n"
    << "    .name = " << sv(text(c, "product_name")) << ",\n"
    << "    .version = " << sv(text(c, "version")) << ",\n"
    << "    .authors = " << sv(text(package, "authors")) << ",\n"
    << "    .description = " << sv(text(package, "description")) << ",\n"
    << "    .build_name = " << sv(text(package, "build_name")) << ",\n"
    << "  },\n"
    << "  .windows = kWindows,\n"
    << "  .security = SecurityConfig{\n"
    << "    .content_security_policy = " << optional_text(security, "content_security_policy") << ",\n"
    << "    .freeze_prototypes = " << b(flag(security, "freeze_prototypes")) << ",\n"
    << "    .expose_global_bridge = " << b(flag(security, "expose_global_bridge")) << ",\n"
    << "    .extra_headers_json = " << extra_headers << ",\n"
    << "  },\n"
    << "  .build = BuildInputs{\n"
    << "    .frontend_folder = " << sv(text(build, "frontend_folder")) << ",\n"
    << "    .dev_server_url = " << sv(text(build, "dev_server_url")) << ",\n"
    << "  },\n"
    << "  .bundle_icons = kBundleIcons,\n"
    << "  .window_icon = RgbaImage{.width = " << icon_w << ", .height = " << icon_h << ", .rgba = kWindowIcon},\n"
    << "  .windows_resources = WindowsResources{\n"
    << "    .company_name = " << sv(text(res, "company_name")) << ",\n"
    << "    .file_description = " << sv(text(res, "file_description")) << ",\n"
    << "    .product_name = " << sv(text(res, "product_name")) << ",\n"
    << "    .file_version = " << sv(text(res, "file_version")) << ",\n"
    << "    .product_version = " << sv(text(res, "product_version")) << ",\n"
    << "    .fixed_file_version = " << sv(text(res, "fixed_file_version")) << ",\n"
    << "    .fixed_product_version = " << sv(text(res, "fixed_product_version")) << ",\n"
    << "    .icon_group = " << res.at("icon_group").get<std::uint32_t>() << ",\n"
    << "  },\n"
    << "  .updater = UpdateSettings{\n"
    << "    .primary_host = " << sv(text(hosts, "primary")) << ",\n"
    << "    .fallback_host = " << sv(text(hosts, "fallback")) << ",\n"
    << "    .endpoints = kEndpoints,\n"
    << "    .pubkey = " << sv(pubkey) << ",\n"
    << "    .section_json = " << sv(updater.dump()) << ",\n"
    << "  },\n"
    << "};\n\n"
    << "}  // namespace\n\n"
    << "const AppConfig& app_config() { return kConfig; }\n\n"
    << "}  // namespace vellomira::config\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  // Each option is one argument, so an empty value (nothing to replace) survives the build tool.
  Overrides overrides;
  bool usage_ok = argc >= 3;
  for (int i = 3; usage_ok && i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--version=", 0) == 0) {
      overrides.version = option.substr(10);
    } else if (option.rfind("--pubkey=", 0) == 0) {
      overrides.pubkey = option.substr(9);
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::cerr << "usage: vellomira-config-gen <app.json> <output.cpp> [--version=TEXT] [--pubkey=BASE64]\n";
    return 2;
  }
  try {
    // An unchanged configuration keeps its time stamp, so nothing that uses it recompiles.
    auto written = vellomira::write_file_if_changed(argv[2], generate(argv[1], overrides));
    if (!written) throw std::runtime_error(written.error().message);
  } catch (const std::exception& e) {
    std::cerr << "vellomira-config-gen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
