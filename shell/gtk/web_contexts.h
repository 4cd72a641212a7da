// The two kinds of web context the shell creates.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {

// Folder of the persistent profile: <user data dir>/<identifier>.
std::string profile_folder(const std::string& identifier);

// The application's context: a persistent profile in profile_folder(identifier), and
// plain-HTTP requests sent to `http_proxy_url` (the app-origin proxy); other schemes go
// direct. The caches live in <profile>/cache/<release> (version and site table fingerprint);
// other releases' caches are removed, since they may hold files that changed.
// `https_proxy_url`, for tests only, sends HTTPS requests to that proxy too.
GObjectPtr<WebKitWebContext> create_app_web_context(const std::string& identifier, const std::string& http_proxy_url,
                                                    const std::string& release,
                                                    const std::string& https_proxy_url = {});

// For windows on external addresses: ephemeral storage, default proxy settings.
GObjectPtr<WebKitWebContext> create_external_web_context();

}  // namespace vellomira::shell::gtk
