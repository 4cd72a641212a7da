/*
 * Builds the JavaScript for the two update dialogs as plain strings. Values from outside pass
 * through script_string_content before they are placed between single quotes, and the offer's
 * version and notes are first shortened by shown_text. Both helpers repair ill-formed UTF-8 before
 * they look at single bytes.
 */
#include "host/update/dialog_scripts.h"

#include <cstdio>

#include "common/utf8.h"

namespace vellomira::host {

std::string script_string_content(std::string_view raw) {
  // The script engine crashes on ill-formed UTF-8, and a file name taken from a
  // percent-decoded download address can hold any bytes.
  const std::string text = is_valid_utf8(raw) ? std::string(raw) : repair_utf8(raw);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char escape[8];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'') {
      out += "\\'";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 (E2 80 A8 / A9) would end the line inside the string.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips the other two bytes of the character; the loop's own step passes the first.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string shown_text(std::string_view raw, std::size_t limit) {
  const std::string text = is_valid_utf8(raw) ? std::string(raw) : repair_utf8(raw);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Cuts only where a further character begins, so no character is split and a text of exactly
    // limit characters stays whole. With limit 2, "aéb" stops at byte 3, the "b", and gives "aé…".
    if (characters++ == limit) return text.substr(0, i) + "…";
  }
  return text;
}

std::string update_offer_script(std::string_view version, std::string_view notes) {
  return "if (confirm('New version: " + script_string_content(shown_text(version, kMaxShownVersion)) + " \\n\\n" +
         script_string_content(shown_text(notes, kMaxShownNotes)) +
         "')) { " + std::string(kBridgeInvoke) +
         "('download_and_install_update').then(() => alert('Update complete, app will restart')).catch(e => "
         "alert('Download failed: ' + e)); }";
}

std::string install_prompt_script(std::string_view file_name) {
  return "if (confirm('✅ 已保存安装包到桌面:\\n" + script_string_content(file_name) + "\\n\\n是否立即安装？')) { " +
         std::string(kBridgeInvoke) +
         "('do_install_update').then(() => alert('开始安装...')).catch(e => alert('安装失败: ' + e)); }";
}

}  // namespace vellomira::host
