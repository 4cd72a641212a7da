// The local voice's host name on the app-origin proxy: its requests go to the local
// voice endpoint and are never forwarded anywhere.
#pragma once

#include <string>

#include "shell/site_proxy/site_proxy_server.h"

namespace vellomira::shell {

// Adds the route for the built-in local voice host; only pages of `app_origin` that send
// `token` (local_voice::make_voice_token(), made once per run) may call it.
void add_speech_route(SiteProxyOptions& options, std::string app_origin, std::string token);

// The page script that hands `token` to the reader's own pages: installed by the window
// shell for the app origin's top frame only, never served over HTTP, so no other local
// process can read it.
std::string voice_token_script(const std::string& token);

}  // namespace vellomira::shell
