#include "host/update/dialog_scripts.h"

#include <glib.h>

#include <cstdio>

namespace vellomira::host {

std::string script_string_content(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char escape[8];
    if (c < 0x80) {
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
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const gunichar ch = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    if (ch == static_cast<gunichar>(-1) || ch == static_cast<gunichar>(-2)) {
      // The script engine refuses (or crashes on) ill-formed UTF-8: one U+FFFD per stray byte.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(g_utf8_skip[c]);
    if (ch == 0x2028 || ch == 0x2029) {
      // Line and paragraph separators would end the line inside the string.
      out += ch == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string update_offer_script(std::string_view version, std::string_view notes) {
  return "if (confirm('New version: " + script_string_content(version) + " \\n\\n" + script_string_content(notes) +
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
