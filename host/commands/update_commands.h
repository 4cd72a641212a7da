// The three update commands pages may invoke (the host's own dialog scripts call them).
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

void check_for_update(const shell::Application& app, const shell::Invocation& call);
void download_and_install_update(const shell::Application& app, const shell::Invocation& call);
void do_install_update(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
