// The two confirmation dialogs the host shows in `main`, and the one way a value enters
// them: escaped as the content of a single-quoted script string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellomira::host {

// Backslash, single quote, line feed and carriage return get their two-character escapes;
// U+2028, U+2029 and every other character below U+0020 become "\uXXXX"; each maximal
// ill-formed UTF-8 subsequence becomes U+FFFD; the rest is copied unchanged.
std::string script_string_content(std::string_view text);

// The first `limit` characters of `text` (ill-formed UTF-8 repaired first), and "…" where
// it was cut.
std::string shown_text(std::string_view text, std::size_t limit);

// What the offer shows of a release: no endpoint can hand the dialog a text that takes the
// web view seconds to lay out (300 KB of notes did), and a few thousand characters are
// more than any real release's notes.
inline constexpr std::size_t kMaxShownNotes = 4000;
inline constexpr std::size_t kMaxShownVersion = 100;

// confirm('New version: <version> \n\n<notes>') -> download_and_install_update, the
// version and the notes each cut to what is shown.
std::string update_offer_script(std::string_view version, std::string_view notes);
// confirm('✅ 已保存安装包到桌面:\n<file name>\n\n是否立即安装？') -> do_install_update.
std::string install_prompt_script(std::string_view file_name);

// The global object the dialogs call: the bridge's invoke operation.
inline constexpr std::string_view kBridgeInvoke = "window.__VELLOMIRA__.core.invoke";

}  // namespace vellomira::host
