#pragma once
// The study record as files the learner keeps or hands to other programs: the record itself
// as JSON (every card's scheduling state and the review log), the log as CSV for a
// spreadsheet, and the passages as a flash-card program's cloze note file; and an exported
// record merged back in.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "study/course_days.h"
#include "study/study_record.h"

namespace vellomira::study {

// The largest record file an import reads; the page refuses a larger one before sending it.
inline constexpr std::size_t kImportBytes = 3 << 20;

// The record's own file text: read back by parse_import.
std::string export_json(const Json& record);

// UTF-8 with a byte-order mark, CRLF rows: card, passage (the day's heading), grade, grade
// name, reviewed at, next due. Cells that a spreadsheet would run are neutralised.
std::string log_csv(const Json& record, const std::vector<CourseDay>& days);

// One cloze note per passage the record holds (marked or practised), in reading order: each
// clause its own deletion ({{c1::…}}, {{c2::…}}, punctuation left outside), lines joined by
// <br>; headers for the separator, note type, deck and the GUID and tag columns. Empty when
// the record holds none.
std::string passages_note_text(const Json& record, const std::vector<CourseDay>& days);

// An exported record read for merging, or the Chinese text that says why not: too large,
// not a record, or a value beyond the record's bounds.
Result<Json> parse_import(std::string_view text);

struct MergeCount {
  std::size_t cards_added = 0;
  std::size_t cards_updated = 0;
  std::size_t reviews_added = 0;
  std::size_t days_changed = 0;
  bool changed() const { return cards_added + cards_updated + reviews_added + days_changed > 0; }
};

// Merges `imported` into `record`: per card the newer state wins (by when it was stored),
// review logs are unioned without duplicates and kept in time order, and per day the larger
// read count, the later read and the earlier finish are kept. Refused, leaving `record`
// alone, when the result would pass the record's bounds.
Result<MergeCount> merge_import(Json& record, const Json& imported);

}  // namespace vellomira::study
