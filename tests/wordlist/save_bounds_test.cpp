/*
 * Pins down the limits that check_save_bounds puts on a save: a field filled exactly to its limit
 * passes, and one more is refused with a message that names the limit. Each case starts from
 * course_save(), which is itself within bounds, so a refusal can come only from the field that was
 * grown. Empty fields pass too.
 */
#include "wordlist/save_bounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vellomira::wordlist {
namespace {

// A save as the course's own pages make it.
SavedWord course_save() {
  SavedWord saved;
  saved.word = "学而时习之";
  saved.reading = "xué ér shí xí zhī";
  saved.senses = {"to learn and at due times practise it"};
  saved.sentence = {"", "学而时习之", "，不亦说乎？", "学而第一", "/vellomiratheon/vellomiratheon-01/2696.html#p3", ""};
  return saved;
}

// Repeats one n times. With the default, 32 characters are 96 bytes in UTF-8, so a check that
// counted bytes would refuse a word at its bound.
std::string characters(std::size_t n, const std::string& one = "字") {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += one;
  return text;
}

struct BoundCase {
  const char* name;
  std::function<void(SavedWord&, std::size_t extra)> grow;  // extra 0: at the bound; 1: one past it
  const char* refusal;
};

TEST(SaveBounds, EachFieldIsTakenAtItsBoundAndRefusedOnePast) {
  using B = SaveBounds;
  // The sizes come from the SaveBounds constants but the messages spell the numbers out, so
  // changing a limit means changing its message here too. The long sense is appended as a second
  // one, well under the 64 allowed, while the count case replaces the list with 64 or 65 short
  // ones.
  const BoundCase cases[] = {
      {"word, counted in characters not bytes", [](SavedWord& s, std::size_t x) { s.word = characters(B::kWordCharacters + x); },
       "词语太长（最多 32 个字符）"},
      {"reading", [](SavedWord& s, std::size_t x) { s.reading = characters(B::kReadingCharacters + x, "a"); },
       "读音太长（最多 256 个字符）"},
      {"one sense", [](SavedWord& s, std::size_t x) { s.senses.push_back(characters(B::kSenseCharacters + x, "e")); },
       "释义太长（最多 2000 个字符）"},
      {"number of senses", [](SavedWord& s, std::size_t x) { s.senses.assign(B::kSenses + x, "sense"); },
       "释义太多（最多 64 条）"},
      {"sentence before", [](SavedWord& s, std::size_t x) { s.sentence.before = characters(B::kSentencePartCharacters + x); },
       "例句太长（最多 4000 个字符）"},
      {"sentence after", [](SavedWord& s, std::size_t x) { s.sentence.after = characters(B::kSentencePartCharacters + x); },
       "例句太长（最多 4000 个字符）"},
      {"lesson title", [](SavedWord& s, std::size_t x) { s.sentence.lesson = characters(B::kLessonCharacters + x); },
       "课文标题太长（最多 256 个字符）"},
      {"address", [](SavedWord& s, std::size_t x) { s.sentence.address = characters(B::kAddressCharacters + x, "/"); },
       "课文地址太长（最多 1024 个字符）"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    SavedWord at = course_save();
    c.grow(at, 0);
    EXPECT_TRUE(check_save_bounds(at));
    // A fresh save, because the case that appends a sense would otherwise add to the one already
    // grown.
    SavedWord past = course_save();
    c.grow(past, 1);
    Result<void> refused = check_save_bounds(past);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, c.refusal);
  }
}

TEST(SaveBounds, WhatTheCourseSavesPasses) {
  EXPECT_TRUE(check_save_bounds(course_save()));
  SavedWord empty;
  EXPECT_TRUE(check_save_bounds(empty));  // emptiness is the command's own rule, not a bound
}

TEST(SaveBounds, AMegabyteWordIsRefused) {
  SavedWord huge = course_save();
  huge.word.assign(1 << 20, 'x');
  EXPECT_FALSE(check_save_bounds(huge));
}

}  // namespace
}  // namespace vellomira::wordlist
