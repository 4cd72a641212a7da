#pragma once
// The list as files other programs read: a tab-separated note file that flash-card
// programs import with no field mapping (headers name the separator, note type, deck and
// the GUID and tag columns), a plain CSV, and the way back from the note file.
#include <string>
#include <string_view>

#include "common/result.h"
#include "wordlist/word_list.h"

namespace vellomira::wordlist {

inline constexpr std::string_view kDeckName = "生词本";
inline constexpr std::string_view kNoteType = "Basic";

// Both files are safe to open in a spreadsheet, which runs a cell that begins with "=", "+",
// "-", "@", a tab or a carriage return as a formula (a shared list could make one fetch an
// address with the reader's data). Such a cell is written with a leading apostrophe, which
// the spreadsheet takes as "this is text" and does not show.

// Columns: GUID, front (the word), back (reading, senses, sentences as HTML), tags.
// Every field is HTML-escaped, newlines become <br> and tabs &#9;, so no field needs quotes.
// A GUID or word field that begins with a formula character, or with an apostrophe, gets one
// more apostrophe in front; parse_anki_text takes exactly that one away, so a list reads back
// as it was written (a word "=x" stays "=x", a word "'a" stays "'a").
std::string anki_text(const WordList& list);

// RFC 4180: a header row, then one row per saved sentence; fields quoted where needed, and
// a field that begins with a formula character written after an apostrophe. The file is
// only written, never read back.
std::string csv_text(const WordList& list);

// The entries of a note file written by anki_text (lines of other programs' files are
// refused with the line number). Imported texts stay text: nothing in them is evaluated.
Result<WordList> parse_anki_text(std::string_view text);

}  // namespace vellomira::wordlist
