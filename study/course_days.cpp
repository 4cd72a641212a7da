/*
 * Reads the built day list from JSON and cuts passage lines into clauses at punctuation. Parsing
 * gives the complete list or an error: one day without a string id and a passage array of strings
 * fails it. The two clause functions walk text by whole UTF-8 characters and share the same
 * punctuation tables, so a change to a table affects both cutting and counting.
 */
#include "study/course_days.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace vellomira::study {

namespace {

constexpr std::array<std::string_view, 13> kClauseEnds = {"，", "。", "；", "：", "？", "！", "、",
                                                         ",",  ".",  ";",  ":",  "?",  "!"};
constexpr std::array<std::string_view, 4> kClosingQuotes = {"”", "’", "」", "』"};

// The length of the UTF-8 sequence starting with `lead` (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
  // Tested from the largest lead down; "，" starts with 0xEF and gives 3, while a continuation byte
  // falls through to 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

template <std::size_t N>
bool one_of(std::string_view character, const std::array<std::string_view, N>& set) {
  for (std::string_view s : set)
    if (s == character) return true;
  return false;
}

// The code points of `text`, each as its bytes.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    // A sequence cut off by the end of the text is shortened to the bytes left.
    const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(text[at])), text.size() - at);
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

Result<std::vector<CourseDay>> parse_course_days(std::string_view days_json) {
  // Without exceptions, malformed text yields a discarded value, which the is_object test rejects.
  const nlohmann::json document = nlohmann::json::parse(days_json, nullptr, /*allow_exceptions=*/false);
  auto fail = [] { return Error{"学习日程无法读取"}; };
  if (!document.is_object() || !document.contains("days") || !document["days"].is_array()) return fail();
  std::vector<CourseDay> days;
  for (const auto& entry : document["days"]) {
    if (!entry.is_object() || !entry.value("id", nlohmann::json()).is_string() ||
        !entry.value("passage", nlohmann::json()).is_array()) {
      return fail();
    }
    CourseDay day;
    day.id = entry["id"].get<std::string>();
    day.volume = entry.value("volume", 0);
    day.heading = entry.value("heading", "");
    day.source = entry.value("source", "");
    for (const auto& line : entry["passage"]) {
      if (!line.is_string()) return fail();
      day.passage.push_back(line.get<std::string>());
    }
    days.push_back(std::move(day));
  }
  return days;
}

std::vector<std::string> clauses_of(std::string_view line) {
  std::vector<std::string> clauses;
  std::string clause;
  // The cut waits for the first character after a punctuation run, so "？！" stays in one clause.
  // "“好。”他" gives "“好。”" and "他".
  bool in_punctuation = false;
  for (std::string_view c : characters(line)) {
    const bool ends = one_of(c, kClauseEnds);
    if (in_punctuation && !ends) {
      if (one_of(c, kClosingQuotes)) {
        clauses.push_back(clause + std::string(c));
        clause.clear();
        in_punctuation = false;
        continue;
      }
      clauses.push_back(std::move(clause));
      clause.clear();
      in_punctuation = false;
    }
    clause += c;
    if (ends) in_punctuation = true;
  }
  // Text after the last punctuation, or a run that ends the line, is still held here.
  if (!clause.empty()) clauses.push_back(std::move(clause));
  return clauses;
}

std::size_t clause_punctuation_bytes(std::string_view clause) {
  std::size_t bytes = 0;
  std::vector<std::string_view> all = characters(clause);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // A closing quote counts only as the very last character: "好。”" gives 3 + 3 = 6 bytes.
    const bool closing = one_of(*it, kClosingQuotes) && it == all.rbegin();
    if (!closing && !one_of(*it, kClauseEnds)) break;
    bytes += it->size();
  }
  return bytes;
}

}  // namespace vellomira::study
