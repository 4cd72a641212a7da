#pragma once
// The course's day sections as the built site lists them (study/days.json): what the host
// needs of them to write the record's files for other programs (a passage's heading, source,
// volume and lines).
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vellomira::study {

struct CourseDay {
  std::string id;
  int volume = 0;
  std::string heading;
  std::string source;
  std::vector<std::string> passage;  // the passage's lines
};

// The days in reading order, or why the text is not the built list.
Result<std::vector<CourseDay>> parse_course_days(std::string_view days_json);

// A passage line cut into clauses, each ending at its punctuation (a closing quote stays with
// the clause it closes); as the practice page cuts it.
std::vector<std::string> clauses_of(std::string_view line);

// How many bytes at the end of `clause` are its closing punctuation.
std::size_t clause_punctuation_bytes(std::string_view clause);

}  // namespace vellomira::study
