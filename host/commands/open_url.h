// open_url: opens an absolute web address in the window `external`, outside the app origin.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

// The absolute form of `text` when it is an http or https address with a host, or the
// URL parser's message, or the refusal of another scheme.
Result<std::string> parse_absolute_url(const std::string& text);

// Settles `call`: null once the window exists, or the parser's / the shell's message.
void open_url(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
