/*
 * Measures a word about to be saved against SaveBounds, field by field, and stops at the first one
 * over its bound. Lengths are counted in code points, so Chinese and Latin text get equal room.
 * Nothing is shortened or changed.
 */
#include "wordlist/save_bounds.h"

#include <string>
#include <string_view>
#include <tuple>

namespace vellomira::wordlist {
namespace {

// Characters as a learner counts them: code points of the (already valid) UTF-8.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so the six bytes of "词语" count as
  // 2.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

Result<void> within(std::string_view text, std::size_t bound, const char* what) {
  // The bound itself still passes: a word of 32 characters is accepted, one of 33 refused.
  if (characters(text) <= bound) return {};
  return Error{std::string(what) + "太长（最多 " + std::to_string(bound) + " 个字符）"};
}

}  // namespace

Result<void> check_save_bounds(const SavedWord& saved) {
  using B = SaveBounds;
  const Sentence& s = saved.sentence;
  // The first tuple fixes the element type, so the strings after it become views without being
  // copied.
  for (auto [text, bound, what] : {std::tuple{std::string_view(saved.word), B::kWordCharacters, "词语"},
                                   {saved.reading, B::kReadingCharacters, "读音"},
                                   {s.before, B::kSentencePartCharacters, "例句"},
                                   {s.marked, B::kSentencePartCharacters, "例句"},
                                   {s.after, B::kSentencePartCharacters, "例句"},
                                   {s.lesson, B::kLessonCharacters, "课文标题"},
                                   {s.address, B::kAddressCharacters, "课文地址"}}) {
    if (Result<void> ok = within(text, bound, what); !ok) return ok;
  }
  if (saved.senses.size() > B::kSenses) {
    return Error{"释义太多（最多 " + std::to_string(B::kSenses) + " 条）"};
  }
  for (const std::string& sense : saved.senses) {
    if (Result<void> ok = within(sense, B::kSenseCharacters, "释义"); !ok) return ok;
  }
  return {};
}

}  // namespace vellomira::wordlist
