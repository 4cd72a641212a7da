#include "wordlist/export_formats.h"

#include <vector>

#include "common/exchange_text.h"

namespace vellomira::wordlist {

namespace {

// Texts are escaped both in elements and in attributes, so a quote or angle bracket in a sentence
// cannot end its surrounding markup early.
std::string back_field(const WordEntry& entry) {
  std::string out = "<div class=\"reading\">" + html_escaped(entry.reading) + "</div><ol class=\"senses\">";
  for (const std::string& sense : entry.senses) out += "<li>" + html_escaped(sense) + "</li>";
  out += "</ol><ul class=\"sentences\">";
  for (const Sentence& s : entry.sentences) {
    out += "<li data-lesson=\"" + html_escaped(s.lesson) + "\" data-address=\"" + html_escaped(s.address) +
           "\" data-date=\"" + html_escaped(s.date) + "\">" + html_escaped(s.before) + "<b>" + html_escaped(s.marked) +
           "</b>" + html_escaped(s.after) + "</li>";
  }
  return out + "</ul>";
}

// Reads back_field's markup in order; each step names what it expected when it fails.
class BackReader {
 public:
  explicit BackReader(std::string_view text) : text_(text) {}

  bool literal(std::string_view expected) {
    // A mismatch leaves `at_` unmoved. The loops in read_back_field rely on this: a failed try at
    // another item falls through to the check for the end of the list.
    if (text_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  // Escaped text up to `end` (not consumed).
  Result<std::string> text_until(std::string_view end) {
    // The search runs on the escaped text, where a delimiter can only be real markup, and
    // unescaping comes after the cut.
    const std::size_t stop = text_.find(end, at_);
    if (stop == std::string_view::npos) return Error{"missing " + std::string(end)};
    std::string_view raw = text_.substr(at_, stop - at_);
    at_ = stop;
    return html_unescaped(raw);
  }
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Appends to the senses and sentences, so it expects a fresh entry, and a failure can leave that
// entry half filled. Empty lists of senses or sentences are accepted.
Result<void> read_back_field(std::string_view field, WordEntry& entry) {
  BackReader in(field);
  auto fail = [](std::string what) { return Error{"the back field " + what}; };
  if (!in.literal("<div class=\"reading\">")) return fail("does not start with the reading");
  auto reading = in.text_until("</div>");
  if (!reading) return fail(reading.error().message);
  entry.reading = reading.value();
  if (!in.literal("</div><ol class=\"senses\">")) return fail("has no senses");
  while (in.literal("<li>")) {
    auto sense = in.text_until("</li>");
    // text_until stops in front of its delimiter, so a literal call has to consume it before the
    // next read.
    if (!sense || !in.literal("</li>")) return fail("has a broken sense");
    entry.senses.push_back(sense.value());
  }
  if (!in.literal("</ol><ul class=\"sentences\">")) return fail("has no sentences");
  while (in.literal("<li data-lesson=\"")) {
    Sentence s;
    auto lesson = in.text_until("\"");
    if (!lesson || !in.literal("\" data-address=\"")) return fail("has a broken sentence");
    auto address = in.text_until("\"");
    if (!address || !in.literal("\" data-date=\"")) return fail("has a broken sentence");
    auto date = in.text_until("\"");
    if (!date || !in.literal("\">")) return fail("has a broken sentence");
    // A newline in this text was written as a line break tag, which the search for the bold tag
    // does not match.
    auto before = in.text_until("<b>");
    if (!before || !in.literal("<b>")) return fail("has a sentence with no marked word");
    auto marked = in.text_until("</b>");
    if (!marked || !in.literal("</b>")) return fail("has a sentence with no marked word");
    auto after = in.text_until("</li>");
    if (!after || !in.literal("</li>")) return fail("has a broken sentence");
    entry.sentences.push_back(
        {before.value(), marked.value(), after.value(), lesson.value(), address.value(), date.value()});
  }
  if (!in.literal("</ul>") || !in.done()) return fail("does not end after the sentences");
  return {};
}

// Gives one part more than there are separators, so empty text yields one empty part and a
// trailing separator an empty last one. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::string anki_text(const WordList& list) {
  std::string out;
  // parse_anki_text refuses any note line that comes before this exact line.
  out += "#separator:tab\n";
  out += "#html:true\n";
  out += "#notetype:" + std::string(kNoteType) + "\n";
  out += "#deck:" + std::string(kDeckName) + "\n";
  out += "#columns:GUID\tFront\tBack\tTags\n";
  out += "#guid column:1\n";
  out += "#tags column:4\n";
  for (const WordEntry& entry : list) {
    // The back field needs no note_field, since it starts with a tag and so never reads as a
    // formula.
    out += note_field(html_escaped(entry.guid)) + "\t" + note_field(html_escaped(entry.word)) + "\t" + back_field(entry) +
           "\tvellomira\n";
  }
  return out;
}

std::string csv_text(const WordList& list) {
  std::string out = "guid,word,reading,senses,sentence,lesson,address,date\r\n";
  for (const WordEntry& entry : list) {
    std::string senses;
    for (const std::string& sense : entry.senses) senses += (senses.empty() ? "" : "; ") + sense;
    // One row per sentence, with the word's columns repeated; an entry without sentences gets no
    // row.
    for (const Sentence& s : entry.sentences) {
      out += csv_field(entry.guid) + "," + csv_field(entry.word) + "," + csv_field(entry.reading) + "," +
             csv_field(senses) + "," + csv_field(s.before + "【" + s.marked + "】" + s.after) + "," +
             csv_field(s.lesson) + "," + csv_field(s.address) + "," + csv_field(s.date) + "\r\n";
    }
  }
  return out;
}

Result<WordList> parse_anki_text(std::string_view text) {
  WordList list;
  int line_number = 0;
  bool saw_separator = false;
  for (std::string_view line : split(text, '\n')) {
    ++line_number;
    // Accepts files saved with Windows line endings; otherwise the separator line would not
    // compare equal.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (line == "#separator:tab") saw_separator = true;
      continue;
    }
    // Blank and `#` lines are counted too, so the number matches what an editor shows. The first
    // bad line ends the parse and no partial list is returned.
    auto fail = [&](const std::string& what) { return Error{"第 " + std::to_string(line_number) + " 行: " + what}; };
    if (!saw_separator) return fail("not a tab-separated note file (no #separator:tab)");
    const std::vector<std::string_view> fields = split(line, '\t');
    // The fourth field, the tags, must be present but its content is not read.
    if (fields.size() != 4) return fail("expected 4 fields, found " + std::to_string(fields.size()));
    WordEntry entry;
    auto guid = html_unescaped(note_field_text(fields[0]));
    auto word = html_unescaped(note_field_text(fields[1]));
    if (!guid || !word || guid.value().empty() || word.value().empty()) return fail("no GUID or no word");
    entry.guid = guid.value();
    entry.word = word.value();
    if (Result<void> back = read_back_field(fields[2], entry); !back) return fail(back.error().message);
    list.push_back(std::move(entry));
  }
  // Catches a file without any note line: an empty file is an error, while one with just the
  // header lines gives an empty list.
  if (!saw_separator) return Error{"not a tab-separated note file (no #separator:tab)"};
  return list;
}

}  // namespace vellomira::wordlist
