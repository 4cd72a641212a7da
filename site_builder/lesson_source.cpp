/*
 * Parses the text of volume and lesson files. parse_source_header collects the fields up to the
 * "---" line and returns the rest as a view together with the line count so far.
 * parse_lesson_source checks the fields, then reads the body with a second LineReader that
 * continues that count. The body view points into the caller's text, which must outlive it; a
 * finished Lesson holds its own copies.
 */
#include "site_builder/lesson_source.h"

#include "site_builder/timestamps.h"

namespace vellomira::site_builder {

namespace {
std::string_view trim(std::string_view s) {
  // With "\r" among the blanks, files with Windows line endings parse the same way.
  const auto blank = " \t\r";
  const auto first = s.find_first_not_of(blank);
  // Without this return, a blank line would make substr throw on the npos position.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blank) - first + 1);
}

// Hands out lines as views, without copying. A final newline adds no extra empty line, while empty
// lines in between are returned and counted.
struct LineReader {
  std::string_view rest;
  int line_number = 0;
  bool next(std::string_view& line) {
    if (rest.empty()) return false;
    const auto end = rest.find('\n');
    line = rest.substr(0, end);
    // npos + 1 wraps to 0, so without the test an unterminated last line would be read again
    // forever.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    ++line_number;
    return true;
  }
};

const std::pair<std::string_view, Mark> kMarks[] = {
    {"{scripture}", Mark::scripture},
    {"{summary}", Mark::summary},
    {"{discussion}", Mark::discussion},
    {"{note}", Mark::note},
};
}  // namespace

Result<SourceHeader> parse_source_header(std::string_view text, const std::string& where) {
  // Left in place, the byte order mark would become part of the first key and "title" would not be
  // found.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  SourceHeader header;
  LineReader reader{text};
  std::string_view line;
  while (reader.next(line)) {
    const auto content = trim(line);
    if (content == "---") {
      header.body = reader.rest;
      header.body_line = reader.line_number;
      return header;
    }
    if (content.empty()) continue;
    // Only the first colon splits, so "title: Part 1: Start" keeps "Part 1: Start" and the times
    // in "updated" stay whole.
    const auto colon = content.find(':');
    if (colon == std::string_view::npos) {
      return Error{where + ":" + std::to_string(reader.line_number) + ": expected \"key: value\" or \"---\""};
    }
    // A repeated key keeps its last value.
    header.fields[std::string(trim(content.substr(0, colon)))] = std::string(trim(content.substr(colon + 1)));
  }
  return header;  // a header without body (volume files)
}

Result<Lesson> parse_lesson_source(std::string_view text, int number, const std::string& where) {
  auto header = parse_source_header(text, where);
  if (!header) return header.error();
  Lesson lesson;
  lesson.number = number;
  lesson.title = header->fields["title"];
  lesson.updated = header->fields["updated"];
  if (lesson.title.empty()) return Error{where + ": missing \"title\""};
  if (!is_valid_timestamp(lesson.updated)) {
    return Error{where + ": \"updated\" must look like 2025-10-23 21:07:09"};
  }
  LineReader reader{header->body, header->body_line};
  std::string_view line;
  while (reader.next(line)) {
    auto content = trim(line);
    if (content.empty()) continue;
    Block block;
    // Headings are tested first, so a mark after "##" stays in the heading as ordinary text.
    if (content.starts_with("##")) {
      block.kind = Block::Kind::day_heading;
      content = trim(content.substr(2));
    } else if (content.starts_with("{")) {
      bool known = false;
      for (const auto& [token, mark] : kMarks) {
        if (content.starts_with(token)) {
          block.mark = mark;
          content = trim(content.substr(token.size()));
          known = true;
          break;
        }
      }
      // A misspelt mark is an error, so it cannot end up printed as part of a paragraph.
      if (!known) {
        return Error{where + ":" + std::to_string(reader.line_number) + ": unknown mark (use {scripture}, {summary}, {discussion} or {note})"};
      }
    }
    // Catches a line that holds only "##" or only a mark.
    if (content.empty()) {
      return Error{where + ":" + std::to_string(reader.line_number) + ": empty heading or paragraph"};
    }
    block.text = std::string(content);
    lesson.blocks.push_back(std::move(block));
  }
  return lesson;
}

}  // namespace vellomira::site_builder
