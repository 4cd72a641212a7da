/*
 * Escapes text for a note file and for CSV, and reverses the note-file form. A note field passes
 * through html_escaped, then note_field; reading reverses that order, note_field_text before
 * html_unescaped, because the apostrophe is added outside the escaping. csv_field stands alone.
 */
#include "common/exchange_text.h"

#include <utility>

namespace vellomira {

bool reads_as_formula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\r': break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

Result<std::string> html_unescaped(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#9;", '\t'}, {"<br>", '\n'}};
  std::string out;
  // Decoded characters are not scanned again, so an escaped ampersand followed by "lt;" stays
  // those four characters.
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&' || text[i] == '<') {
      for (auto [entity, c] : kEntities) {
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          matched = true;
          break;
        }
      }
      if (!matched) return Error{"unexpected markup: " + std::string(text.substr(i, 12))};
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::string note_field(std::string escaped) {
  if (reads_as_formula(escaped) || escaped.starts_with('\'')) escaped.insert(0, 1, '\'');
  return escaped;
}

std::string_view note_field_text(std::string_view field) {
  // An apostrophe before ordinary text, as in 'tis, cannot come from note_field, so it stays;
  // ''tis loses one.
  if (field.size() >= 2 && field.front() == '\'' && (field[1] == '\'' || reads_as_formula(field.substr(1))))
    field.remove_prefix(1);
  return field;
}

std::string csv_field(std::string_view raw) {
  std::string text;
  // The apostrophe goes in before the quoting check, so it lands inside the quotes: =a,b becomes
  // "'=a,b".
  if (reads_as_formula(raw)) text += '\'';
  text += raw;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace vellomira
