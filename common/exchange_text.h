#pragma once
// Texts written into files that other programs open: a flash-card program's note file and a
// spreadsheet's CSV. A spreadsheet runs a cell that begins with "=", "+", "-", "@", a tab or a
// carriage return as a formula (a shared file could make one fetch an address with the
// learner's data), so such a cell is written after an apostrophe, which the spreadsheet takes
// as "this is text" and does not show.
#include <string>
#include <string_view>

#include "common/result.h"

namespace vellomira {

// Whether a spreadsheet would read `cell` as a formula.
bool reads_as_formula(std::string_view cell);

// HTML-escaped for a note-file field: &, <, >, " as entities, a tab as &#9;, a newline as
// <br>, a carriage return dropped; no field then needs quotes.
std::string html_escaped(std::string_view text);

// The inverse of html_escaped for what it writes; other markup is refused.
Result<std::string> html_unescaped(std::string_view text);

// A note-file field (already escaped) that a spreadsheet will not run: one more apostrophe
// in front when it begins with a formula character or with an apostrophe, so that
// note_field_text takes exactly that one away again.
std::string note_field(std::string escaped);
std::string_view note_field_text(std::string_view field);

// One RFC 4180 field: neutralised as above, then quoted where it holds a comma, a quote or
// a line break.
std::string csv_field(std::string_view raw);

// The byte-order mark that tells a spreadsheet a CSV file is UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace vellomira
