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

// Columns: GUID, front (the word), back (reading, senses, sentences as HTML), tags.
// Every field is HTML-escaped, newlines become <br> and tabs &#9;, so no field needs quotes.
std::string anki_text(const WordList& list);

// RFC 4180: a header row, then one row per saved sentence; fields quoted where needed.
std::string csv_text(const WordList& list);

// The entries of a note file written by anki_text (lines of other programs' files are
// refused with the line number).
Result<WordList> parse_anki_text(std::string_view text);

}  // namespace vellomira::wordlist
