/*
 * Decides whether a page, known by its window label, web-view label and origin, may call a
 * command, using a granted and a denied table keyed by command. The check method settles one call,
 * while grants_any and grants_other_origins walk the granted table to answer for a page as a
 * whole. All of them end in grant_fits, which compares one grant with the caller. A denied key
 * overrides its grants in these three methods, but find_grants reads the granted table alone, so
 * its callers must test is_denied themselves.
 */
#include "host/permissions/permission_manifest.h"

#include <fnmatch.h>

namespace vellomira::host {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // fnmatch needs NUL-terminated text; a label or address holding NUL matches nothing.
  if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos) return false;
  // With no flags set, "*" also runs across "/", so one star in an address pattern can cover a
  // whole path.
  return fnmatch(std::string(pattern).c_str(), std::string(text).c_str(), 0) == 0;
}

PermissionManifest::PermissionManifest(Table granted, Table denied)
    : granted_(std::move(granted)), denied_(std::move(denied)) {}

std::shared_ptr<const PermissionManifest> PermissionManifest::shipped() {
  Grant grant;
  grant.local = permissions::capability_is_local();
  for (std::string_view window : permissions::capability_windows()) grant.windows.emplace_back(window);
  Table granted;
  // Each key gets its own copy of the one grant. Its webviews list stays empty, so only the window
  // label can satisfy it.
  for (std::string_view key : permissions::granted_keys()) granted[std::string(key)] = {grant};
  return std::make_shared<const PermissionManifest>(std::move(granted), Table{});
}

namespace {

bool grant_fits(const Grant& grant, std::string_view window_label, std::string_view webview_label,
                const CallerOrigin& origin) {
  // The two kinds of grant exclude each other: a remote grant never fits the app origin, even with
  // the pattern "*".
  const bool origin_fits =
      grant.local ? origin.local : (!origin.local && glob_matches(grant.remote_pattern, origin.url));
  if (!origin_fits) return false;
  // One match in either list is enough; a grant with both lists empty fits no page.
  bool label_fits = false;
  for (const std::string& pattern : grant.webviews) label_fits = label_fits || glob_matches(pattern, webview_label);
  for (const std::string& pattern : grant.windows) label_fits = label_fits || glob_matches(pattern, window_label);
  return label_fits;
}

}  // namespace

std::vector<const Grant*> PermissionManifest::find_grants(std::string_view command_key, std::string_view window_label,
                                                         std::string_view webview_label,
                                                         const CallerOrigin& origin) const {
  // The pointers lead into granted_, so they must not outlive this manifest.
  std::vector<const Grant*> found;
  auto it = granted_.find(command_key);
  if (it == granted_.end()) return found;
  for (const Grant& grant : it->second) {
    if (grant_fits(grant, window_label, webview_label, origin)) found.push_back(&grant);
  }
  return found;
}

bool PermissionManifest::grants_other_origins(std::string_view window_label, std::string_view webview_label) const {
  for (const auto& [key, grants] : granted_) {
    if (is_denied(key)) continue;
    for (const Grant& grant : grants) {
      if (grant.local) continue;
      Grant any_address = grant;
      // "*" matches the empty address passed below, which leaves the labels alone to decide.
      any_address.remote_pattern = "*";
      if (grant_fits(any_address, window_label, webview_label, {false, ""})) return true;
    }
  }
  return false;
}

bool PermissionManifest::grants_any(std::string_view window_label, std::string_view webview_label, bool local_origin,
                                    std::string_view caller_url) const {
  const CallerOrigin origin{local_origin, std::string(caller_url)};
  for (const auto& [key, grants] : granted_) {
    if (is_denied(key)) continue;
    for (const Grant& grant : grants) {
      if (grant_fits(grant, window_label, webview_label, origin)) return true;
    }
  }
  return false;
}

shell::CommandAccess PermissionManifest::check(std::string_view command_key, std::string_view window_label,
                                               std::string_view webview_label, bool local_origin,
                                               std::string_view caller_url) const {
  // The prefix decides how an unlisted key ends: "plugin:window|title" in neither table finds no
  // grants and is refused, while an unlisted "wordlist_save" goes to the handler.
  const bool platform = command_key.starts_with("plugin:");
  // An application command the table does not know goes to the handler, which knows it or not.
  if (!platform && granted_.count(command_key) == 0 && denied_.count(command_key) == 0) {
    return shell::CommandAccess::to_handler;
  }
  if (is_denied(command_key)) return shell::CommandAccess::refused;
  const CallerOrigin origin{local_origin, std::string(caller_url)};
  if (find_grants(command_key, window_label, webview_label, origin).empty()) return shell::CommandAccess::refused;
  return platform ? shell::CommandAccess::platform : shell::CommandAccess::to_handler;
}

}  // namespace vellomira::host
