// The list's rules on plain values: one entry per word, sentences added to it, stable
// GUIDs, removal, and merging an imported list by GUID.
#include <gtest/gtest.h>

#include <set>

#include "wordlist/word_list.h"

namespace vellomira::wordlist {
namespace {

SavedWord saved(std::string word, std::string before, std::string after, std::string address = "/l/1.html#p1") {
  return SavedWord{word, "reading of " + word, {"sense of " + word}, {before, word, after, "第一课", address, ""}};
}

TEST(WordList, SavingANewWordPutsItOnTopWithItsSentenceAndDate) {
  WordList list;
  save_word(list, saved("学而", "", "时习之"), "2026-01-01T00:00:00.000Z");
  save_word(list, saved("君子", "人不知而不愠，不亦", "乎"), "2026-01-02T00:00:00.000Z");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].word, "君子");
  EXPECT_EQ(list[0].guid, guid_for_word("君子"));
  EXPECT_EQ(list[0].reading, "reading of 君子");
  EXPECT_EQ(list[0].senses, std::vector<std::string>{"sense of 君子"});
  ASSERT_EQ(list[0].sentences.size(), 1u);
  EXPECT_EQ(list[0].sentences[0], (Sentence{"人不知而不愠，不亦", "君子", "乎", "第一课", "/l/1.html#p1", "2026-01-02T00:00:00.000Z"}));
}

TEST(WordList, SavingTheSameWordAgainAddsTheSentenceToItsEntry) {
  WordList list;
  save_word(list, saved("君子", "", "务本", "/l/1.html#p2"), "2026-01-01T00:00:00.000Z");
  save_word(list, saved("学而", "", "时习之"), "2026-01-02T00:00:00.000Z");
  SavedWord again = saved("君子", "", "不重则不威", "/l/2.html#p1");
  again.reading = "";  // a pop-over that knows no reading keeps the one already saved
  again.senses = {};
  save_word(list, again, "2026-01-03T00:00:00.000Z");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].word, "君子") << "the word saved last is on top";
  EXPECT_EQ(list[0].reading, "reading of 君子");
  EXPECT_EQ(list[0].senses.size(), 1u);
  ASSERT_EQ(list[0].sentences.size(), 2u);
  EXPECT_EQ(list[0].sentences[1].after, "不重则不威");

  // The same sentence at the same place is kept once, with the newer date.
  save_word(list, saved("君子", "", "不重则不威", "/l/2.html#p1"), "2026-01-04T00:00:00.000Z");
  ASSERT_EQ(list[0].sentences.size(), 2u);
  EXPECT_EQ(list[0].sentences[1].date, "2026-01-04T00:00:00.000Z");
}

TEST(WordList, GuidsAreStableAndDifferPerWord) {
  EXPECT_EQ(guid_for_word("君子"), guid_for_word("君子"));
  EXPECT_NE(guid_for_word("君子"), guid_for_word("君"));
  EXPECT_NE(guid_for_word("君子"), guid_for_word("君子 "));
  EXPECT_EQ(guid_for_word("君子").size(), 18u);
  EXPECT_EQ(guid_for_word("君子").find_first_of("\t\"<>&, "), std::string::npos);
}

TEST(WordList, RemovingTakesOneEntryAndReportsAnUnknownGuid) {
  WordList list;
  save_word(list, saved("学而", "", "时习之"), "2026-01-01T00:00:00.000Z");
  save_word(list, saved("君子", "", "务本"), "2026-01-02T00:00:00.000Z");
  EXPECT_TRUE(remove_word(list, guid_for_word("学而")));
  EXPECT_FALSE(remove_word(list, guid_for_word("学而")));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].word, "君子");
}

TEST(WordList, MergingByGuidAddsUnknownEntriesAndTheSentencesKnownOnesLack) {
  WordList mine;
  save_word(mine, saved("学而", "", "时习之", "/l/1.html#p1"), "2026-01-01T00:00:00.000Z");
  save_word(mine, saved("君子", "", "务本", "/l/1.html#p2"), "2026-01-02T00:00:00.000Z");

  WordList theirs;
  save_word(theirs, saved("君子", "", "务本", "/l/1.html#p2"), "2026-01-02T00:00:00.000Z");  // the same
  save_word(theirs, saved("君子", "", "不重则不威", "/l/2.html#p1"), "2026-01-05T00:00:00.000Z");
  save_word(theirs, saved("仁", "巧言令色，鲜矣", "", "/l/3.html#p1"), "2026-01-03T00:00:00.000Z");

  MergeCount count = merge_by_guid(mine, theirs);
  EXPECT_EQ(count.added, 1);
  EXPECT_EQ(count.updated, 1);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].word, "君子") << "newest first, by the newest sentence";
  EXPECT_EQ(mine[0].sentences.size(), 2u);
  EXPECT_EQ(mine[1].word, "仁");
  EXPECT_EQ(mine[2].word, "学而");

  // The same list merged again changes nothing.
  const WordList before = mine;
  count = merge_by_guid(mine, theirs);
  EXPECT_EQ(count.added, 0);
  EXPECT_EQ(count.updated, 0);
  EXPECT_EQ(mine, before);
}

// The merge at the size of a long list, with an index rather than a search per row: every
// row lands on its word, a word the file names twice is merged once, and an entry with
// thousands of sentences keeps each place once. (Its time is in bench/wordlist.)
TEST(WordList, MergingTwentyThousandRowsKeepsEveryRule) {
  auto word = [](int i) { return "词" + std::to_string(i); };
  auto entry = [&](int i, std::string address, std::string date) {
    return WordEntry{guid_for_word(word(i)), word(i), "cí", {"义"}, {{"前", word(i), "后", "第一课", address, date}}};
  };
  const std::string old_date = "2026-01-01T00:00:00.000Z", import_date = "2026-01-15T00:00:00.000Z",
                    new_date = "2026-02-01T00:00:00.000Z";
  WordList mine;
  for (int i = 0; i < 10000; ++i) mine.push_back(entry(i, "/l/" + std::to_string(i) + ".html#p1", old_date));
  WordEntry many{guid_for_word("长"), "长", "cháng", {}, {}};
  for (int s = 0; s < 5000; ++s) many.sentences.push_back({"", "长", std::to_string(s), "", "/l/long.html", old_date});
  mine.push_back(many);

  WordList theirs;
  for (int i = 5000; i < 7500; ++i) theirs.push_back(entry(i, "/l/" + std::to_string(i) + ".html#p1", old_date));
  for (int i = 7500; i < 10000; ++i) theirs.push_back(entry(i, "/l/" + std::to_string(i) + ".html#p2", new_date));
  for (int i = 10000; i < 25000; ++i) theirs.push_back(entry(i, "/l/" + std::to_string(i) + ".html#p1", import_date));
  theirs.push_back(entry(24999, "/l/again.html#p1", import_date));  // the same word twice in one file
  many.sentences.push_back({"", "长", "新", "", "/l/long.html", new_date});
  theirs.push_back(many);
  ASSERT_GE(theirs.size(), 20000u);

  const MergeCount count = merge_by_guid(mine, theirs);
  EXPECT_EQ(count.added, 15000);
  EXPECT_EQ(count.updated, 2500 + 1 + 1);
  ASSERT_EQ(mine.size(), 25001u);
  std::set<std::string> guids;
  for (const WordEntry& e : mine) guids.insert(e.guid);
  EXPECT_EQ(guids.size(), mine.size()) << "one entry per word";

  // Newest first: the 2,500 words and the long entry that gained a February sentence (in
  // their earlier order), then the added words (in the file's order), then the rest.
  for (int i = 7500; i < 10000; ++i) {
    const WordEntry& e = mine[static_cast<std::size_t>(i - 7500)];
    ASSERT_EQ(e.word, word(i));
    ASSERT_EQ(e.sentences.size(), 2u);
    EXPECT_EQ(e.sentences[1].date, new_date);
  }
  EXPECT_EQ(mine[2500].word, "长");
  EXPECT_EQ(mine[2500].sentences.size(), 5001u);
  for (int i = 10000; i < 25000; ++i) ASSERT_EQ(mine[static_cast<std::size_t>(2501 + i - 10000)].word, word(i));
  EXPECT_EQ(mine[2501 + 14999].sentences.size(), 2u);
  for (std::size_t k = 2501 + 15000; k < mine.size(); ++k) {
    ASSERT_EQ(mine[k].sentences.size(), 1u) << mine[k].word;
    EXPECT_EQ(mine[k].sentences[0].date, old_date);
  }
}

}  // namespace
}  // namespace vellomira::wordlist
