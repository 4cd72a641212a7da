// open_url: opens an absolute address in the window `external`, outside the app origin.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

// The absolute form of `text`, or the URL parser's message.
Result<std::string> parse_absolute_url(const std::string& text);

// Settles `call`: null once the window exists, or the parser's / the shell's message.
void open_url(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
