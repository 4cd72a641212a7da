#pragma once
// How much of a word a page may save. Every bound is well above anything the course holds
// (its longest word in the dictionary is 7 characters, its longest paragraph 763, its longest
// sense text about 630), so only a runaway or hostile page meets them; each later save
// rewrites the whole list, so one oversized field would cost every save after it.
#include <cstddef>

#include "common/result.h"
#include "wordlist/word_list.h"

namespace vellomira::wordlist {

struct SaveBounds {
  static constexpr std::size_t kWordCharacters = 32;
  static constexpr std::size_t kReadingCharacters = 256;
  static constexpr std::size_t kSenses = 64;
  static constexpr std::size_t kSenseCharacters = 2000;
  static constexpr std::size_t kSentencePartCharacters = 4000;  // before, marked and after, each
  static constexpr std::size_t kLessonCharacters = 256;
  static constexpr std::size_t kAddressCharacters = 1024;
};

// The save as it is, or a refusal in the learner's language naming the field and its bound.
Result<void> check_save_bounds(const SavedWord& saved);

}  // namespace vellomira::wordlist
