// PermissionManifest: the generated manifests and grant table, and the check of one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "host/permissions/permission_manifest.h"

namespace vellomira::host {
namespace {

using shell::CommandAccess;

// The capability's grants, written out here independently of modules.json.
const std::set<std::string> kExpectedGranted = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|morun_version", "plugin:app|version",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_menu", "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_title", "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:updater|check", "plugin:updater|download", "plugin:updater|download_and_install", "plugin:updater|install",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors", "plugin:window|current_monitor", "plugin:window|cursor_position",
    "plugin:window|get_all_windows", "plugin:window|inner_position", "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top", "plugin:window|is_closable",
    "plugin:window|is_decorated", "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
    "plugin:window|monitor_from_point", "plugin:window|outer_position", "plugin:window|outer_size",
    "plugin:window|primary_monitor", "plugin:window|scale_factor", "plugin:window|theme", "plugin:window|title",
    "open_url", "check_for_update", "download_and_install_update", "do_install_update",
    "study_export", "study_grade", "study_import", "study_mark", "study_notice", "study_record",
    "wordlist_clear", "wordlist_entries", "wordlist_export", "wordlist_import", "wordlist_notice", "wordlist_remove",
    "wordlist_save",
};

TEST(PermissionTables, ManifestsDeclareAnAllowAndADenyPermissionPerCommand) {
  // Both totals count entries over the modules: an allow entry raises both, a deny entry raises
  // only the second.
  std::size_t commands = 0, permissions = 0;
  for (const permissions::ModuleManifest& manifest : permissions::module_manifests()) {
    // The umbrella module has no permissions of its own, only a set naming other sets, and the
    // next test looks at it separately.
    if (manifest.name == "core") continue;
    for (const permissions::PermissionEntry& entry : manifest.permissions) {
      ++permissions;
      // The identifier is rebuilt from the command on a copy, since the replacement works in
      // place. With get_all_windows the copy becomes get-all-windows, so the entry must be called
      // allow-get-all-windows or deny-get-all-windows.
      std::string dashed(entry.command);
      std::replace(dashed.begin(), dashed.end(), '_', '-');
      EXPECT_EQ(entry.identifier, (entry.allows ? "allow-" : "deny-") + dashed);
      if (entry.allows) ++commands;
    }
  }
  EXPECT_EQ(commands, 163u);
  // Twice the 163 allow entries, which leaves 163 deny entries. Adding or removing a command in a
  // module changes both numbers, by one and by two.
  EXPECT_EQ(permissions, 326u);
}

TEST(PermissionTables, TheUmbrellaSetNamesTheNineModuleSetsInOrder) {
  const auto manifests = permissions::module_manifests();
  auto core = std::find_if(manifests.begin(), manifests.end(), [](const auto& m) { return m.name == "core"; });
  // Fatal, because the iterator is dereferenced below and the end iterator must not be.
  ASSERT_NE(core, manifests.end());
  EXPECT_TRUE(core->permissions.empty());
  const std::vector<std::string_view> expected = {
      "core:path:default",  "core:event:default",     "core:window:default", "core:webview:default", "core:app:default",
      "core:image:default", "core:resources:default", "core:menu:default",   "core:tray:default"};
  // Copied into a vector so that one comparison covers the names, their number and their order.
  EXPECT_EQ(std::vector<std::string_view>(core->default_set.begin(), core->default_set.end()), expected);
}

TEST(PermissionTables, TheGrantTableHoldsExactlyTheCapabilitysKeysInByteOrder) {
  const auto keys = permissions::granted_keys();
  // Strings compare byte by byte, so open_url comes before the plugin: keys and study_export after
  // them.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Comparing whole sets catches a key missing from the table as well as one granted in excess, so
  // a change to the capability's grants needs the same change in kExpectedGranted.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), kExpectedGranted);
  const auto shipped = PermissionManifest::shipped();
  // Each shipped key carries a single grant, for local callers in the window labelled main. The
  // refusals expected for other windows and for remote pages in the tests below rest on this.
  for (const auto& [key, grants] : shipped->granted()) {
    // Fatal, because the lines below index the first grant.
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_TRUE(grants[0].local);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webviews.empty());
  }
}

// The key's form decides what happens without a grant. An ungranted plugin: key is refused, while
// a plain name the manifest does not know goes on to the handler. A plain name it does know, such
// as check_for_update, needs a grant that fits the caller.
TEST(PermissionManifestCheck, DecidesEachCallByKeyWindowAndOrigin) {
  const auto manifest = PermissionManifest::shipped();
  const std::string app = "http://vellomira.localhost/index.html";
  struct Case {
    std::string key;
    std::string window;
    bool local;
    CommandAccess expected;
  };
  // Keys and labels match whole and by exact case: mainx is not main, and Check_for_update or a
  // trailing space makes an unknown plain name, which is passed on. The same slip in a plugin:
  // key, as in TITLE, is refused.
  const Case cases[] = {
      {"plugin:window|title", "main", true, CommandAccess::platform},
      {"plugin:window|set_title", "main", true, CommandAccess::refused},
      {"plugin:updater|install", "main", true, CommandAccess::platform},
      {"check_for_update", "main", true, CommandAccess::to_handler},
      {"check_for_update", "external", true, CommandAccess::refused},
      {"check_for_update", "main", false, CommandAccess::refused},
      {"plugin:window|title", "external", false, CommandAccess::refused},
      {"plugin:window|title", "main", false, CommandAccess::refused},
      {"plugin:window|title", "mainx", true, CommandAccess::refused},
      {"no_such_command", "main", true, CommandAccess::to_handler},  // the handler says "not found"
      {"Check_for_update", "main", true, CommandAccess::to_handler},
      {"check_for_update ", "main", true, CommandAccess::to_handler},
      {"plugin:nothing|here", "main", true, CommandAccess::refused},
      {"plugin:window|TITLE", "main", true, CommandAccess::refused},
  };
  for (const Case& c : cases) {
    // The label is given twice, as window and as webview, and the address follows the local flag
    // so that the two agree.
    EXPECT_EQ(manifest->check(c.key, c.window, c.window, c.local, c.local ? app : "https://example.com/"), c.expected)
        << c.key << " from " << c.window << (c.local ? " (local)" : " (remote)");
  }
}

TEST(PermissionManifestCheck, MatchesRemoteGrantsByAddressAndLabelsByGlob) {
  // Serves remote pages only: the flag shuts out local callers, and both the address and the
  // window label have to match.
  Grant remote;
  remote.local = false;
  remote.remote_pattern = "https://*.example.com/*";
  remote.windows = {"win-?"};
  // No window patterns here, so this grant can match only through the webview label. Its local
  // flag keeps the default, which admits local callers, as the view2 case below shows.
  Grant by_webview;
  by_webview.webviews = {"view[12]"};
  // The first table maps a key to its grants, the second lists the denied keys.
  PermissionManifest manifest({{"plugin:app|name", {remote, by_webview}}}, {{"plugin:app|version", {}}});

  const CallerOrigin far{false, "https://docs.example.com/page"};
  // One grant, not two: win-1 fits win-? and the address fits the pattern, but the webview x does
  // not fit view[12].
  EXPECT_EQ(manifest.find_grants("plugin:app|name", "win-1", "x", far).size(), 1u);
  // The ? stands for exactly one character, and win-10 has two after the dash.
  EXPECT_TRUE(manifest.find_grants("plugin:app|name", "win-10", "x", far).empty());
  EXPECT_TRUE(manifest.find_grants("plugin:app|name", "win-1", "x", {false, "https://example.org/"}).empty());
  // A fitting webview label is enough, although the window label any fits no pattern. The remote
  // grant stays out, as the caller is local.
  EXPECT_EQ(manifest.find_grants("plugin:app|name", "any", "view2", {true, ""}).size(), 1u);
  EXPECT_TRUE(manifest.find_grants("plugin:app|name", "any", "view3", {true, ""}).empty());
  // A denied key is refused whatever the grants say.
  EXPECT_EQ(manifest.check("plugin:app|version", "win-1", "view1", true, ""), CommandAccess::refused);
}

// Whether a caller may call anything at all, decided before its message is read.
TEST(PermissionManifestCheck, GrantsAnyOnlyToCallersWithAGrant) {
  // Held in a local for the whole test, because the cases below keep plain pointers taken from it.
  const auto shipped = PermissionManifest::shipped();
  Grant remote;
  remote.local = false;
  remote.remote_pattern = "https://*.example.com/*";
  remote.windows = {"docs"};
  // The version key is both granted and denied, so only the name key can make the answers for this
  // manifest true.
  const PermissionManifest remote_only({{"plugin:app|name", {remote}}, {"plugin:app|version", {remote}}},
                                       {{"plugin:app|version", {}}});
  struct Case {
    const PermissionManifest* manifest;
    std::string window;
    bool local;
    std::string url;
    bool expected;
  };
  // Local and remote grants do not stand in for each other. The shipped manifest turns away a
  // remote page even in main, and remote_only turns away a local page even in docs, the window its
  // grant names.
  const Case cases[] = {
      {shipped.get(), "main", true, "http://vellomira.localhost/", true},
      {shipped.get(), "main", false, "https://example.com/", false},
      {shipped.get(), "main", false, "data:text/html,x", false},
      {shipped.get(), "external", false, "http://127.0.0.1:8000/", false},
      {shipped.get(), "external", true, "http://vellomira.localhost/", false},
      {shipped.get(), "mainx", true, "http://vellomira.localhost/", false},
      {&remote_only, "docs", false, "https://a.example.com/x", true},
      {&remote_only, "docs", false, "https://example.org/", false},
      {&remote_only, "docs", true, "http://vellomira.localhost/", false},
      {&remote_only, "other", false, "https://a.example.com/x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.manifest->grants_any(c.window, c.window, c.local, c.url), c.expected) << c.window << " " << c.url;
  }
  // This question takes labels but no address: does some grant for this window or webview admit
  // pages from elsewhere? The shipped grants are all local, so main gets false, while docs has a
  // remote grant and other has none.
  EXPECT_FALSE(shipped->grants_other_origins("main", "main"));
  EXPECT_TRUE(remote_only.grants_other_origins("docs", "docs"));
  EXPECT_FALSE(remote_only.grants_other_origins("other", "other"));
  // A key both granted and denied grants nothing.
  const PermissionManifest denied_only({{"plugin:app|version", {remote}}}, {{"plugin:app|version", {}}});
  // The same window and address were accepted by remote_only above. What differs is that the name
  // key is gone, leaving only the denied one.
  EXPECT_FALSE(denied_only.grants_any("docs", "docs", false, "https://a.example.com/x"));
}

TEST(GlobMatches, FollowsShellPatterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // The pattern has to cover the whole text, with case and trailing spaces counting. A * may match
  // nothing, a ? needs one character, so ma?n fails on man, and [!ab] takes one character other
  // than a or b.
  const Case cases[] = {
      {"main", "main", true}, {"main", "Main", false}, {"main", "main ", false}, {"m*", "main", true},
      {"*", "", true},        {"ma?n", "main", true},  {"ma?n", "man", false},  {"[ab]x", "bx", true},
      {"[!ab]x", "bx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
  // The view has length 5 and includes the NUL. A matcher that read it as a C string would stop
  // after four characters and wrongly find main.
  EXPECT_FALSE(glob_matches("main", std::string_view("main\0", 5)));
}

}  // namespace
}  // namespace vellomira::host
