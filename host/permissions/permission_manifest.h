// PermissionManifest: which command keys a calling page may invoke, decided from the
// compiled grant table before any command runs.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/permissions/permission_tables.h"
#include "shell/app_context.h"

namespace vellomira::host {

// Where the calling page is: on the app origin (local), or elsewhere (remote, its address).
struct CallerOrigin {
  bool local = false;
  std::string url;
};

struct Grant {
  bool local = true;                      // else: remote, for addresses matching remote_pattern
  std::string remote_pattern;             // glob over the caller's address
  std::vector<std::string> windows;       // glob patterns over window labels
  std::vector<std::string> webviews;      // glob patterns over web-view labels
};

class PermissionManifest final : public shell::CommandPermissions {
 public:
  using Table = std::map<std::string, std::vector<Grant>, std::less<>>;
  PermissionManifest(Table granted, Table denied);

  // The compiled manifest of this build.
  static std::shared_ptr<const PermissionManifest> shipped();

  std::vector<const Grant*> find_grants(std::string_view command_key, std::string_view window_label,
                                        std::string_view webview_label, const CallerOrigin& origin) const;
  bool is_denied(std::string_view command_key) const { return denied_.count(command_key) != 0; }
  const Table& granted() const { return granted_; }

  shell::CommandAccess check(std::string_view command_key, std::string_view window_label,
                             std::string_view webview_label, bool local_origin,
                             std::string_view caller_url) const override;
  bool grants_other_origins(std::string_view window_label, std::string_view webview_label) const override;
  bool grants_any(std::string_view window_label, std::string_view webview_label, bool local_origin,
                  std::string_view caller_url) const override;

 private:
  Table granted_;
  Table denied_;
};

// Shell-style glob: "*" any run, "?" one character, "[...]" a class.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace vellomira::host
