// The compiled-in configuration carries the shipped values of app.json.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/app_config.h"
#include "common/semantic_version.h"
#include "config/updater_section.h"

namespace vellomira::config {
namespace {

// A text that fails to parse is recorded as a test failure, and a default-constructed version
// comes back. The caller then carries on with its other checks instead of reading the value of a
// failed result.
SemanticVersion parse(std::string_view text) {
  auto result = parse_semantic_version(text);
  EXPECT_TRUE(result) << text;
  return result ? result.value() : SemanticVersion{};
}

TEST(AppConfig, IdentityAndOriginStayFixed) {
  const AppConfig& c = app_config();
  EXPECT_EQ(c.product_name, "Vellomira");
  EXPECT_EQ(c.version, "31.36.0");
  EXPECT_EQ(c.identifier, "com.vellomiratheon.desktop");
  EXPECT_EQ(c.app_origin_host, "vellomira.localhost");
  EXPECT_EQ(c.app_origin, "http://vellomira.localhost");
}

TEST(AppConfig, PackageInformation) {
  const PackageInfo& p = app_config().package;
  EXPECT_EQ(p.name, "Vellomira");
  EXPECT_EQ(p.version, "31.36.0");
  EXPECT_EQ(p.authors, "");
  EXPECT_EQ(p.description, "");
  EXPECT_EQ(p.build_name, "nolt");
}

TEST(AppConfig, RunningVersionIs31_36_0NotTheResourceStrings) {
  const AppConfig& c = app_config();
  // The version is parsed as well as compared as text elsewhere, so the later comparison works on
  // numeric fields and not on characters.
  const SemanticVersion running = parse(c.version);
  EXPECT_EQ(running.major, 31u);
  EXPECT_EQ(running.minor, 36u);
  EXPECT_EQ(running.patch, 0u);
  EXPECT_TRUE(running.pre_release.empty());
  EXPECT_EQ(c.windows_resources.file_version, "31.35.0");
  EXPECT_EQ(c.windows_resources.product_version, "31.35.0");
  // The string resources trail the running version by one minor number. The majors are equal at
  // 31, so 36 against 35 decides. Code that needs the running version must therefore read
  // `version`, not the resource strings.
  EXPECT_GT(running, parse(c.windows_resources.file_version));
  // The fixed versions have four fields, which is not semantic-version form, so they are compared
  // as text. They follow the running 31.36.0 with a zero appended, unlike the 31.35.0 strings
  // above.
  EXPECT_EQ(c.windows_resources.fixed_file_version, "31.36.0.0");
  EXPECT_EQ(c.windows_resources.fixed_product_version, "31.36.0.0");
  EXPECT_EQ(c.windows_resources.company_name, "vellomiratheon");
  EXPECT_EQ(c.windows_resources.icon_group, 32512u);
}

TEST(AppConfig, OneMainWindow) {
  const AppConfig& c = app_config();
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig* w = c.find_window("main");
  // This check has to be fatal, because the checks below dereference the pointer.
  ASSERT_NE(w, nullptr);
  // A label without a compiled-in window gives a null pointer, so callers must test the result of
  // find_window before using it.
  EXPECT_EQ(c.find_window("external"), nullptr);
  EXPECT_TRUE(w->create);
  EXPECT_EQ(w->url, "index.html");
  EXPECT_EQ(w->title, "Vellomira");
  EXPECT_EQ(w->width, 1280.0);
  EXPECT_EQ(w->height, 720.0);
  EXPECT_TRUE(w->center);
  // The window is centred and the coordinates are absent. Absent is not the same as zero here: a
  // stored position of 0 would fail this check.
  EXPECT_FALSE(w->x.has_value());
  EXPECT_FALSE(w->y.has_value());
  EXPECT_FALSE(w->min_width || w->min_height || w->max_width || w->max_height);
  EXPECT_TRUE(w->resizable && w->maximizable && w->minimizable && w->closable);
  EXPECT_FALSE(w->fullscreen || w->maximized);
  EXPECT_TRUE(w->visible && w->focus && w->focusable && w->decorations && w->shadow);
  EXPECT_FALSE(w->transparent || w->always_on_top || w->always_on_bottom || w->skip_taskbar ||
               w->content_protected || w->visible_on_all_workspaces);
  EXPECT_FALSE(w->use_https_scheme);
  EXPECT_FALSE(w->incognito);
  EXPECT_FALSE(w->data_directory.has_value());
  EXPECT_TRUE(w->drag_drop_enabled);
  EXPECT_FALSE(w->zoom_hotkeys_enabled);
  EXPECT_FALSE(w->devtools.has_value());
  EXPECT_FALSE(w->theme || w->user_agent || w->proxy_url);
  EXPECT_FALSE(w->javascript_disabled || w->browser_extensions_enabled);
  EXPECT_TRUE(w->allow_link_preview);
}

TEST(AppConfig, PageExposureAndBuildInputs) {
  const AppConfig& c = app_config();
  // Having no policy is told apart from having an empty one, so an empty string stored here would
  // fail.
  EXPECT_FALSE(c.security.content_security_policy.has_value());
  EXPECT_FALSE(c.security.freeze_prototypes);
  EXPECT_TRUE(c.security.expose_global_bridge);
  EXPECT_FALSE(c.security.extra_headers_json.has_value());
  EXPECT_EQ(c.build.frontend_folder, "../wwwroot");
  EXPECT_EQ(c.build.dev_server_url, "http://localhost:1420/");
}

TEST(AppConfig, BundleIconsAndWindowIcon) {
  const AppConfig& c = app_config();
  const std::vector<std::string_view> expected = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                  "icons/icon.ico"};
  // Copying into a vector compares count, order and text in one step.
  EXPECT_EQ(std::vector<std::string_view>(c.bundle_icons.begin(), c.bundle_icons.end()), expected);
  EXPECT_EQ(c.window_icon.width, 32u);
  EXPECT_EQ(c.window_icon.height, 32u);
  // 32 by 32 pixels at 4 bytes each make 4096 bytes. The check is fatal because the loop below
  // indexes up to 4095.
  ASSERT_EQ(c.window_icon.rgba.size(), 4096u);
  // A real picture: some pixels opaque, some transparent (the rounded corners).
  std::size_t opaque = 0, clear = 0;
  // Alpha is the fourth byte of each RGBA pixel, so the index starts at 3 and moves by 4, which
  // visits 1024 values.
  for (std::size_t i = 3; i < 4096; i += 4) {
    // Each comparison adds 0 or 1. A half-transparent pixel counts in neither total.
    opaque += c.window_icon.rgba[i] == 255;
    clear += c.window_icon.rgba[i] == 0;
  }
  EXPECT_GT(opaque, 500u);
  EXPECT_GT(clear, 0u);
}

TEST(AppConfig, UpdaterSection) {
  const AppConfig& c = app_config();
  const UpdateSettings& u = c.updater;
  ASSERT_EQ(u.endpoints.size(), 2u);
  // The order is fixed: the primary host comes first and the fallback second, both with the same
  // path.
  EXPECT_EQ(u.endpoints[0], "https://" + std::string(u.primary_host) + "/vellomiratheon_windows.json");
  EXPECT_EQ(u.endpoints[1], "https://" + std::string(u.fallback_host) + "/vellomiratheon_windows.json");
  EXPECT_NE(u.primary_host, u.fallback_host);

  // The section the update client reads holds exactly these two keys.
  const nlohmann::json section = updater_section(c);
  ASSERT_TRUE(section.is_object());
  EXPECT_EQ(section.size(), 2u);
  // Two plain strings in the braces build a JSON array. With the size check above and at(), which
  // throws on a missing key, this pins the exact set of keys.
  EXPECT_EQ(section.at("endpoints"), nlohmann::json({u.endpoints[0], u.endpoints[1]}));
  EXPECT_EQ(section.at("pubkey"), std::string(u.pubkey));

  // pubkey: 152 characters of padded Base64 of a minisign public-key file.
  ASSERT_EQ(u.pubkey.size(), 152u);
  gsize length = 0;
  // The temporary std::string supplies the terminating NUL that GLib needs. The decoded buffer is
  // owned by the caller, so its bytes are copied into `text` before g_free.
  guchar* raw = g_base64_decode(std::string(u.pubkey).c_str(), &length);
  const std::string text(reinterpret_cast<char*>(raw), length);
  g_free(raw);
  const std::size_t newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u);
  std::string key_line = text.substr(newline + 1);
  // The line break must go before decoding, since only the Base64 characters belong to the key.
  // The 42 bytes expected below take 56 characters without padding.
  if (!key_line.empty() && key_line.back() == '\n') key_line.pop_back();
  guchar* key = g_base64_decode(key_line.c_str(), &length);
  EXPECT_EQ(length, 42u);  // "Ed", key id (8), Ed25519 key (32)
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 2), "Ed");
  g_free(key);
}

}  // namespace
}  // namespace vellomira::config
