#pragma once
// The list's own rules, on plain values: one entry per word, newest first, stable GUIDs,
// and merging an imported list by GUID.
#include <string>
#include <string_view>
#include <vector>

#include "common/user_data_file.h"
#include "wordlist/word_entry.h"

namespace vellomira::wordlist {

using WordList = std::vector<WordEntry>;

// What the page sends when the reader saves a word.
struct SavedWord {
  std::string word;
  std::string reading;
  std::vector<std::string> senses;
  Sentence sentence;  // its date is set by save_word
};

// The word's GUID: derived from the word itself, so the same word gets the same GUID on
// every machine and an exported list imported twice updates instead of duplicating.
std::string guid_for_word(std::string_view word);

// Saves `saved` at `now`: a new entry, or the sentence added to the word's entry (a sentence
// already kept at the same place only gets the new date). Empty reading and senses never
// replace known ones. Returns the entry as stored.
const WordEntry& save_word(WordList& list, SavedWord saved, const std::string& now);

// Removes the entry with `guid`; false when there is none.
bool remove_word(WordList& list, std::string_view guid);

struct MergeCount {
  int added = 0;
  int updated = 0;
};
// Merges `imported` into `list` by GUID: unknown GUIDs become entries, known ones gain the
// sentences they lack (and a reading or senses where theirs are empty).
MergeCount merge_by_guid(WordList& list, const WordList& imported);

// Newest first by last save; entries saved at the same moment keep their order.
void sort_newest_first(WordList& list);

using ::vellomira::utc_now;

}  // namespace vellomira::wordlist
