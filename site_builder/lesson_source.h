#pragma once
// The hand-editable lesson format. A lesson file is a header of "key: value" lines,
// a line "---", then the body, one block per line:
//   ## text            a day section heading
//   {scripture} text   a marked paragraph (also {summary}, {discussion}, {note})
//   text               a plain paragraph
// Blank lines are ignored. A volume file holds only the header ("title: ...").
#include <map>
#include <string>
#include <string_view>

#include "site_builder/course.h"
#include "common/result.h"

namespace vellomira::site_builder {

struct SourceHeader {
  std::map<std::string, std::string> fields;
  std::string_view body;
  int body_line = 0;  // line number just before the body, for messages
};

// `where` names the file in error messages.
Result<SourceHeader> parse_source_header(std::string_view text, const std::string& where);
Result<Lesson> parse_lesson_source(std::string_view text, int number, const std::string& where);

}  // namespace vellomira::site_builder
