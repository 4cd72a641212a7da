// The three update commands, and the start-up check: the road from an endpoint's offer to
// the installer's hand-off.
#pragma once

#include <string>

#include "shell/window_shell.h"

namespace vellomira::host {

// Resolves with {available, version, body} (keys always present, in this order).
void check_for_update(const shell::Application& app, const shell::Invocation& call);
// Saves the installer to the Desktop and asks, in `main`, whether to install it now.
void download_and_install_update(const shell::Application& app, const shell::Invocation& call);
// Downloads, verifies and starts the installer; the process ends when it succeeds.
void do_install_update(const shell::Application& app, const shell::Invocation& call);

// The one background task of the host: two seconds after start, one check; a newer
// release is offered in `main`. Every step is logged on standard error as "[Updater] …".
void startup_update_check(shell::Application app, shell::Window main_window);

// "Marquellon_" + version + "_amd64.deb" on Linux ("_x64-setup.exe" on Windows).
std::string desktop_installer_name(const std::string& version);

inline constexpr char kNoUpdate[] = "没有可用更新";
inline constexpr char kNoDesktop[] = "无法获取桌面路径";
inline constexpr char kNoWindow[] = "窗口不存在";
inline constexpr char kDefaultNotes[] = "暂无更新说明";

}  // namespace vellomira::host
