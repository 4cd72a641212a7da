// The two confirmation dialogs the host shows in `main`, and the one way a value enters
// them: escaped as the content of a single-quoted script string.
#pragma once

#include <string>
#include <string_view>

namespace vellomira::host {

// Backslash, single quote, line feed and carriage return get their two-character escapes;
// U+2028, U+2029 and every other character below U+0020 become "\uXXXX"; each maximal
// ill-formed UTF-8 subsequence becomes U+FFFD; the rest is copied unchanged.
std::string script_string_content(std::string_view text);

// confirm('New version: <version> \n\n<notes>') -> download_and_install_update.
std::string update_offer_script(std::string_view version, std::string_view notes);
// confirm('✅ 已保存安装包到桌面:\n<file name>\n\n是否立即安装？') -> do_install_update.
std::string install_prompt_script(std::string_view file_name);

// The global object the dialogs call: the bridge's invoke operation.
inline constexpr std::string_view kBridgeInvoke = "window.__VELLOMIRA__.core.invoke";

}  // namespace vellomira::host
