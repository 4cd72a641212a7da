// The local voice's host name on the app-origin proxy: its requests go to the local
// voice endpoint and are never forwarded anywhere.
#pragma once

#include <string>

#include "shell/site_proxy/site_proxy_server.h"

namespace vellomira::shell {

// Adds the route for the built-in local voice host; only pages of `app_origin` may call it.
void add_speech_route(SiteProxyOptions& options, std::string app_origin);

}  // namespace vellomira::shell
