#include "wordlist/word_list.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_map>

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

void fill_gaps(WordEntry& entry, const std::string& reading, const std::vector<std::string>& senses) {
  if (entry.reading.empty()) entry.reading = reading;
  if (entry.senses.empty()) entry.senses = senses;
}

// A sentence's place (its before, marked, after and address) as one key: each part with its
// length first, so that no two places share one.
std::string place_key(const Sentence& s) {
  std::string key;
  key.reserve(s.before.size() + s.marked.size() + s.after.size() + s.address.size() + 32);
  for (const std::string* part : {&s.before, &s.marked, &s.after, &s.address}) {
    key += std::to_string(part->size());
    key += ':';
    key += *part;
  }
  return key;
}

// Adds each sentence to `entry`, or refreshes the date (and a missing lesson) of the one
// already kept at that place. The kept ones are indexed by place, so that an entry with
// thousands of sentences merges in linear time. Returns whether anything changed.
bool keep_sentences(WordEntry& entry, const std::vector<Sentence>& incoming) {
  if (incoming.empty()) return false;
  std::unordered_map<std::string, std::size_t> at;
  at.reserve(entry.sentences.size() + incoming.size());
  for (std::size_t i = 0; i < entry.sentences.size(); ++i) at.emplace(place_key(entry.sentences[i]), i);
  bool changed = false;
  for (const Sentence& sentence : incoming) {
    auto [it, fresh] = at.emplace(place_key(sentence), entry.sentences.size());
    if (fresh) {
      entry.sentences.push_back(sentence);
      changed = true;
      continue;
    }
    Sentence& kept = entry.sentences[it->second];
    if (sentence.date > kept.date) {
      kept.date = sentence.date;
      changed = true;
    }
    if (kept.lesson.empty() && !sentence.lesson.empty()) {
      kept.lesson = sentence.lesson;
      changed = true;
    }
  }
  return changed;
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
  keep_sentences(*entry, {saved.sentence});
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
  // One index by GUID, kept up to date as entries are added (a file may name a GUID twice):
  // the merge is linear in the two lists rather than their product.
  std::unordered_map<std::string, std::size_t> by_guid;
  by_guid.reserve(list.size() + imported.size());
  for (std::size_t i = 0; i < list.size(); ++i) by_guid.emplace(list[i].guid, i);
  MergeCount count;
  for (const WordEntry& incoming : imported) {
    auto [it, fresh] = by_guid.emplace(incoming.guid, list.size());
    if (fresh) {
      list.push_back(incoming);
      ++count.added;
      continue;
    }
    WordEntry& entry = list[it->second];
    const bool gaps = (entry.reading.empty() && !incoming.reading.empty()) || (entry.senses.empty() && !incoming.senses.empty());
    fill_gaps(entry, incoming.reading, incoming.senses);
    const bool sentences = keep_sentences(entry, incoming.sentences);
    if (gaps || sentences) ++count.updated;
  }
  sort_newest_first(list);
  return count;
}

void sort_newest_first(WordList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const WordEntry& a, const WordEntry& b) { return a.last_saved() > b.last_saved(); });
}

}  // namespace vellomira::wordlist
