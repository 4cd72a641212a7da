#include "wordlist/word_list.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace vellomira::wordlist {

std::string guid_for_word(std::string_view word) {
  // FNV-1a, 64 bits, over a fixed prefix and the word's UTF-8: short, stable, no library.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : std::string("vellomira-word:") + std::string(word)) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[20];
  std::snprintf(text, sizeof text, "vm%016llx", static_cast<unsigned long long>(hash));
  return text;
}

namespace {

WordEntry* find_guid(WordList& list, std::string_view guid) {
  auto it = std::find_if(list.begin(), list.end(), [&](const WordEntry& e) { return e.guid == guid; });
  return it == list.end() ? nullptr : &*it;
}

// Adds `sentence` to `entry`, or refreshes the date of the one already kept at that place.
void keep_sentence(WordEntry& entry, const Sentence& sentence) {
  for (Sentence& kept : entry.sentences) {
    if (kept.same_place(sentence)) {
      if (sentence.date > kept.date) kept.date = sentence.date;
      if (kept.lesson.empty()) kept.lesson = sentence.lesson;
      return;
    }
  }
  entry.sentences.push_back(sentence);
}

void fill_gaps(WordEntry& entry, const std::string& reading, const std::vector<std::string>& senses) {
  if (entry.reading.empty()) entry.reading = reading;
  if (entry.senses.empty()) entry.senses = senses;
}

}  // namespace

const WordEntry& save_word(WordList& list, SavedWord saved, const std::string& now) {
  saved.sentence.date = now;
  const std::string guid = guid_for_word(saved.word);
  WordEntry* entry = find_guid(list, guid);
  if (!entry) {
    list.push_back(WordEntry{guid, std::move(saved.word), std::move(saved.reading), std::move(saved.senses), {}});
    entry = &list.back();
  } else {
    fill_gaps(*entry, saved.reading, saved.senses);
  }
  keep_sentence(*entry, saved.sentence);
  // The saved word goes to the top; the rest keep their order.
  auto it = std::find_if(list.begin(), list.end(), [&](const WordEntry& e) { return e.guid == guid; });
  std::rotate(list.begin(), it, it + 1);
  return list.front();
}

bool remove_word(WordList& list, std::string_view guid) {
  auto it = std::find_if(list.begin(), list.end(), [&](const WordEntry& e) { return e.guid == guid; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

MergeCount merge_by_guid(WordList& list, const WordList& imported) {
  MergeCount count;
  for (const WordEntry& incoming : imported) {
    WordEntry* entry = find_guid(list, incoming.guid);
    if (!entry) {
      list.push_back(incoming);
      ++count.added;
      continue;
    }
    const WordEntry before = *entry;
    fill_gaps(*entry, incoming.reading, incoming.senses);
    for (const Sentence& sentence : incoming.sentences) keep_sentence(*entry, sentence);
    if (!(*entry == before)) ++count.updated;
  }
  sort_newest_first(list);
  return count;
}

void sort_newest_first(WordList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const WordEntry& a, const WordEntry& b) { return a.last_saved() > b.last_saved(); });
}

}  // namespace vellomira::wordlist
