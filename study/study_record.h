#pragma once
// The learner's study record: which days were read aloud and finished, and for each practised
// card (a day's passage, or a word) its scheduling state and the log of its reviews. The
// schedule itself is computed in the page; the record keeps what the page computed, as given.
//
//   { "format": "vellomira-study", "version": 1,
//     "days":  { "<day id>": { "reads": n, "read": "<UTC>", "done": "<UTC>" } },
//     "cards": { "<card id>": { "state": {…}, "updated": "<UTC>" } },
//     "log":   [ { "card": "<card id>", "grade": 1–4, "at": "<UTC>", …the page's entry } ] }
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.h"

namespace vellomira::study {

using Json = nlohmann::ordered_json;

// How much a page may store. Far above what the course needs (1,870 days, a state of a
// dozen fields, a log entry of about as many) so that only a runaway page meets them; each
// change rewrites the whole file, so one oversized value would cost every save after it.
struct Bounds {
  static constexpr std::size_t kIdBytes = 128;
  static constexpr std::size_t kStateBytes = 2048;
  static constexpr std::size_t kLogEntryBytes = 2048;
  static constexpr std::size_t kCards = 20000;
  static constexpr std::size_t kLogEntries = 200000;
  static constexpr int kReadsCounted = 1000;  // a day's read-alouds beyond this are not counted
};

enum class MarkKind { read, done };

// An empty record.
Json empty_record();

// The record in a file's text, or why it is not one.
Result<Json> parse_record(std::string_view text);
std::string serialise_record(const Json& record);

// A read-aloud counted, or a day finished (the first finish is kept). Refused when the id
// is empty or too long.
Result<void> mark_day(Json& record, std::string_view day, MarkKind kind, const std::string& now);

// A graded review: the card's new state replaces its old one and the entry joins the log.
Result<void> grade_card(Json& record, std::string_view card, int grade, const Json& state, const Json& log_entry,
                        const std::string& now);

}  // namespace vellomira::study
