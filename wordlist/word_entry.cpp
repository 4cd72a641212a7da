/*
 * Turns a WordEntry into JSON and back, and finds the date the list is ordered by. Reading is
 * strict about shape: a missing or mistyped field gives an Error, and no partly filled entry is
 * returned.
 */
#include "wordlist/word_entry.h"

namespace vellomira::wordlist {

using json = nlohmann::ordered_json;

// The reference points into the entry, so it must not be kept across a change to its sentences.
// Without sentences it refers to the static empty string, which sorts as oldest.
const std::string& WordEntry::last_saved() const {
  static const std::string kNever;
  const std::string* newest = &kNever;
  for (const Sentence& sentence : sentences) {
    // Fixed-width UTC dates compare correctly as text: "T09:59:59.999Z" is below "T10:00:00.000Z".
    // All sentences are compared because saving one again renews its date in place, so the newest
    // need not be last.
    if (sentence.date > *newest) newest = &sentence.date;
  }
  return *newest;
}

json to_json(const WordEntry& entry) {
  // An explicit array keeps an empty list as [], which entry_from_json requires; a default json
  // value would be null.
  json sentences = json::array();
  for (const Sentence& s : entry.sentences) {
    sentences.push_back({{"before", s.before}, {"marked", s.marked}, {"after", s.after},
                         {"lesson", s.lesson}, {"address", s.address}, {"date", s.date}});
  }
  return {{"guid", entry.guid}, {"word", entry.word}, {"reading", entry.reading},
          {"senses", entry.senses}, {"sentences", std::move(sentences)}};
}

namespace {

Result<std::string> text_field(const json& object, const char* key, std::string_view what) {
  auto it = object.find(key);
  // The type is tested before get, which would throw on a mismatch instead of giving an Error.
  if (it == object.end() || !it->is_string()) return Error{std::string(what) + ": `" + key + "` is not text"};
  return it->get<std::string>();
}

}  // namespace

Result<WordEntry> entry_from_json(const json& value) {
  if (!value.is_object()) return Error{"an entry is not an object"};
  WordEntry entry;
  for (auto [key, field] : {std::pair{"guid", &entry.guid}, {"word", &entry.word}, {"reading", &entry.reading}}) {
    auto text = text_field(value, key, "entry");
    if (!text) return text.error();
    *field = std::move(text.value());
  }
  // An empty reading is accepted, but GUID lookups and the messages below need these two.
  if (entry.word.empty() || entry.guid.empty()) return Error{"an entry has no word or no guid"};
  auto senses = value.find("senses");
  if (senses == value.end() || !senses->is_array()) return Error{"entry " + entry.word + ": `senses` is not a list"};
  for (const json& sense : *senses) {
    if (!sense.is_string()) return Error{"entry " + entry.word + ": a sense is not text"};
    entry.senses.push_back(sense.get<std::string>());
  }
  auto sentences = value.find("sentences");
  if (sentences == value.end() || !sentences->is_array()) {
    return Error{"entry " + entry.word + ": `sentences` is not a list"};
  }
  for (const json& item : *sentences) {
    if (!item.is_object()) return Error{"entry " + entry.word + ": a sentence is not an object"};
    Sentence sentence;
    // All six keys must be present as text, though their values may be empty.
    for (auto [key, field] : {std::pair{"before", &sentence.before}, {"marked", &sentence.marked},
                              {"after", &sentence.after}, {"lesson", &sentence.lesson},
                              {"address", &sentence.address}, {"date", &sentence.date}}) {
      auto text = text_field(item, key, "a sentence of " + entry.word);
      if (!text) return text.error();
      *field = std::move(text.value());
    }
    entry.sentences.push_back(std::move(sentence));
  }
  return entry;
}

}  // namespace vellomira::wordlist
