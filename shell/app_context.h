// What start-up hands to the window shell: the compiled-in settings, the site, and the
// rule book for page commands. Immutable once built; read from any thread.
#pragma once

#include <memory>
#include <string_view>

#include "config/app_config.h"
#include "common/semantic_version.h"
#include "site_store/asset_store.h"

namespace vellomira::shell {

// What the permission check decides for one call.
enum class CommandAccess {
  platform,    // granted: dispatch to the platform module named in the key
  to_handler,  // an application command: the host's command handler takes it or rejects it
  refused,     // "Command ... not allowed by ACL"
};

// Decides whether a page may invoke a command. The host supplies the real manifest;
// one that grants nothing is the safe default.
class CommandPermissions {
 public:
  virtual ~CommandPermissions() = default;
  // local_origin: the calling page is on the app origin; caller_url is its address.
  virtual CommandAccess check(std::string_view command_key, std::string_view window_label,
                              std::string_view webview_label, bool local_origin,
                              std::string_view caller_url) const = 0;
  // Whether this caller holds a grant for any command at all: one that holds none is
  // refused before anything it sent is read.
  virtual bool grants_any(std::string_view window_label, std::string_view webview_label, bool local_origin,
                          std::string_view caller_url) const = 0;
  // Whether pages of other origins may hold a grant in this window, whatever their address.
  virtual bool grants_other_origins(std::string_view window_label, std::string_view webview_label) const = 0;
};

struct AppContext {
  const config::AppConfig* config = nullptr;
  SemanticVersion version;  // config->version, parsed
  const site_store::AssetStore* assets = nullptr;
  std::shared_ptr<const CommandPermissions> permissions;
};

}  // namespace vellomira::shell
