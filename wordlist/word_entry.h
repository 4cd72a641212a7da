#pragma once
// One saved word: what the reader kept of it, and every sentence it was saved from.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/result.h"

namespace vellomira::wordlist {

struct Sentence {
  std::string before;   // the sentence up to the word
  std::string marked;   // the word as it stood in the sentence
  std::string after;    // the rest of the sentence
  std::string lesson;   // the lesson's title
  std::string address;  // the place in the lesson: a site path with the sentence's fragment
  std::string date;     // when it was saved, "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC)
  // An entry keeps one sentence per place: the same before, marked, after and address.

  bool operator==(const Sentence&) const = default;
};

struct WordEntry {
  std::string guid;  // stable for the word: the same on every machine and after every export
  std::string word;
  std::string reading;
  std::vector<std::string> senses;
  std::vector<Sentence> sentences;  // oldest first

  // The newest sentence's date: entries are listed by it, newest first.
  const std::string& last_saved() const;
  bool operator==(const WordEntry&) const = default;
};

nlohmann::ordered_json to_json(const WordEntry& entry);
// The entry in `value`, or what is wrong with it. Unknown keys are ignored.
Result<WordEntry> entry_from_json(const nlohmann::ordered_json& value);

}  // namespace vellomira::wordlist
