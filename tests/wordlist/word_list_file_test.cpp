// The list's file: where it lives, what survives a restart and a killed process, what
// happens to a damaged file, and saves that arrive at the same time.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "common/read_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "wordlist/word_list_file.h"

namespace vellomira::wordlist {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The last field, the date, stays empty: save_word is given the time as its own argument.
SavedWord saved(std::string word) {
  return SavedWord{word, "", {}, {"前", word, "后", "第一课", "/l/1.html#p1", ""}};
}

// Makes the change inside the update callback instead of reading, changing and writing in separate
// calls, so that saves from several threads cannot overwrite each other's words.
Result<void> save(WordListFile& file, const std::string& word) {
  return file.update([&](WordList& list) {
    save_word(list, saved(word), utc_now());
    return true;
  });
}

// Binary mode keeps line ends as given, and the temporary stream closes at the end of the
// statement, so the bytes are in the file before a WordListFile opens it.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// XDG_DATA_HOME counts only as an absolute path; when it is relative or unset, the path falls back
// to .local/share under HOME.
TEST(WordListFile, LivesInTheDataFolderNamedAfterTheApp) {
  test_support::ScopedEnvironment env;
  env.set("HOME", "/home/reader");
  env.set("XDG_DATA_HOME", "/data");
  EXPECT_EQ(WordListFile::default_path("app.id"), fs::path("/data/app.id/wordlist.json"));
  env.set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(WordListFile::default_path("app.id"), fs::path("/home/reader/.local/share/app.id/wordlist.json"));
  env.unset("XDG_DATA_HOME");
  EXPECT_EQ(WordListFile::default_path("app.id"), fs::path("/home/reader/.local/share/app.id/wordlist.json"));
}

TEST(WordListFile, AMissingFileIsAnEmptyListAndSavesAreThereAfterARestart) {
  TempFolder folder;
  // The app folder does not exist yet, so the first read has to cope with that and the first save
  // has to create it.
  const fs::path path = folder.path() / "app" / "wordlist.json";
  {
    WordListFile file(path);
    auto empty = file.read();
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_TRUE(empty->entries.empty());
    EXPECT_FALSE(empty->problem);
    ASSERT_TRUE(save(file, "学而"));
    ASSERT_TRUE(save(file, "君子"));
  }
  // The first object is gone by now, so these entries can come only from the disk.
  WordListFile again(path);
  auto list = again.read();
  ASSERT_TRUE(list) << list.error().message;
  ASSERT_EQ(list->entries.size(), 2u);
  // The word saved last comes first, and that order has to survive the file as well.
  EXPECT_EQ(list->entries[0].word, "君子");
  EXPECT_EQ(list->entries[1].word, "学而");
  // Nothing but the list and its lock is left in the folder (no temporaries).
  EXPECT_EQ(test_support::names_in(path.parent_path()), (std::vector<fs::path>{"wordlist.json", "wordlist.json.lock"}));
}

TEST(WordListFile, EveryTextSurvivesTheFileUnchanged) {
  WordList list;
  SavedWord hostile = saved("\"引\\号\"");
  // An array rather than a pointer, so that sizeof gives the full length; the 1 taken off is the
  // closing NUL. Building the string from the bare literal would stop at the NUL after "nul" and
  // leave the rest untested.
  static constexpr char kReading[] = "tab\there, nul\0, bell\a, line\r\n";
  hostile.reading = std::string(kReading, sizeof kReading - 1);  // the NUL inside included
  hostile.senses = {"</script>", "\u2028\u2029", "😀"};
  hostile.sentence.before = "\x1f\x01";
  save_word(list, hostile, "2026-01-01T00:00:00.000Z");
  auto back = parse_word_list(serialise_word_list(list));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back.value(), list);
  // Invalid UTF-8 (never sent by the bridge) still gives a file that reads back.
  list[0].sentences[0].lesson = "bad \xff byte";
  // Only parsing is checked, not equality, since the bad byte need not come back as it was.
  EXPECT_TRUE(parse_word_list(serialise_word_list(list)));
}

TEST(WordListFile, ADamagedFileIsKeptAsideAndReportedNeverEmptiedInPlace) {
  TempFolder folder;
  WordList one;
  save_word(one, saved("学而"), "2026-01-01T00:00:00.000Z");
  const std::string whole = serialise_word_list(one);
  // Damage covers more than broken syntax: well-formed JSON with another format name, a number
  // where the word should be text, or version 2 is set aside in the same way, so a later save
  // cannot overwrite it. The binary case passes its length, 3, because its first byte is a NUL.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut off", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"not a list", "{\"format\": \"something else\", \"version\": 1, \"entries\": []}"},
      {"a bad entry", "{\"format\": \"vellomira-wordlist\", \"version\": 1, \"entries\": [{\"word\": 5}]}"},
      {"newer version", "{\"format\": \"vellomira-wordlist\", \"version\": 2, \"entries\": []}"},
      {"binary", std::string("\0\xff\xfe", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes a folder, which keeps the files set aside by one case out of the next,
    // so names must be unique and usable as file names.
    const fs::path path = folder.path() / c.name / "wordlist.json";
    write_text(path, c.text);
    WordListFile file(path);
    auto list = file.read();
    // Damage is not an error of read(): the call succeeds with an empty list and tells of the
    // damage in problem.
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_TRUE(list->entries.empty());
    ASSERT_TRUE(list->problem);
    EXPECT_NE(list->problem->find("生词本文件已损坏"), std::string::npos) << *list->problem;
    // The damaged bytes are kept, under the name the report gives.
    std::vector<fs::path> names = test_support::names_in(path.parent_path());
    // Searched by prefix, because the test does not fix what follows "damaged-"; the report must
    // contain the full name found here.
    auto aside = std::find_if(names.begin(), names.end(), [](const fs::path& n) {
      return n.string().starts_with("wordlist.json.damaged-");
    });
    ASSERT_NE(aside, names.end());
    EXPECT_NE(list->problem->find(aside->string()), std::string::npos);
    EXPECT_EQ(read_file(path.parent_path() / *aside).value(), c.text);
    EXPECT_FALSE(fs::exists(path));
    // A new save starts a new file and leaves the damaged one alone.
    ASSERT_TRUE(save(file, "君子"));
    EXPECT_EQ(read_file(path.parent_path() / *aside).value(), c.text);
    EXPECT_TRUE(file.read()->problem) << "still reported while the reader runs";
  }
}

// Four threads save 25 words each through one shared object. The words all differ, as in "词0-0"
// and "词3-24", because saving a word again adds to its entry; a single lost update would therefore
// leave fewer than 100 entries.
TEST(WordListFile, ConcurrentSavesFromManyCallsAllLand) {
  TempFolder folder;
  const fs::path path = folder.path() / "wordlist.json";
  {
    WordListFile file(path);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
      callers.emplace_back([&file, t] {
        // A failed ASSERT returns from the lambda only: it ends this thread's saves, not the test,
        // and the counts below then fall short.
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(save(file, "词" + std::to_string(t) + "-" + std::to_string(i)));
      });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(file.read()->entries.size(), 100u);
  }
  // A new object reads the file again, so the count also holds for what reached the disk.
  WordListFile again(path);
  EXPECT_EQ(again.read()->entries.size(), 100u);
}

TEST(WordListFile, OnlyOneProcessWritesTheList) {
  TempFolder folder;
  const fs::path path = folder.path() / "wordlist.json";
  WordListFile first(path);
  ASSERT_TRUE(save(first, "学而"));
  // A second holder of the same file (as a second reader process would be) is refused.
  WordListFile second(path);
  // Constructing the second object raises no error; the refusal comes with its save. Both objects
  // live in one process, so a lock owned by the process as a whole, such as a POSIX fcntl record
  // lock, would not be enough to refuse it.
  Result<void> refused = save(second, "君子");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "生词本正由另一个阅读器使用");
  EXPECT_EQ(first.read()->entries.size(), 1u);
}

// A writer process killed with SIGKILL at any moment: every save it acknowledged is in the
// file, and the file is whole.
TEST(WordListFile, EverySaveAcknowledgedBeforeAKillSurvivesIt) {
  TempFolder folder;
  const fs::path path = folder.path() / "wordlist.json";
  std::set<std::string> acknowledged;
  {
    // The writer is asked for 400 words but only 60 lines are read, so that it is still saving
    // when the signal arrives. It prints a line only after update has succeeded, and flushes it,
    // so a line read here stands for a finished save.
    test_support::ChildProcess writer({VELLOMIRA_WORDLIST_WRITER, path.string(), "400"});
    for (int i = 0; i < 60; ++i) {
      const std::string line = writer.read_line();
      ASSERT_TRUE(line.starts_with("saved ")) << line;
      acknowledged.insert(line.substr(6));
    }
    writer.send_signal(SIGKILL);
    // Waiting makes sure that the process has ended, by the signal and not by finishing its words,
    // before the file is opened below.
    EXPECT_EQ(writer.wait().signal, SIGKILL);
  }
  WordListFile after(path);
  auto list = after.read();
  ASSERT_TRUE(list) << list.error().message;
  EXPECT_FALSE(list->problem) << *list->problem;
  std::set<std::string> kept;
  for (const WordEntry& entry : list->entries) kept.insert(entry.word);
  // Checked in one direction only: the file may hold more words than were acknowledged, since the
  // writer goes on saving after the 60th line is read and can be killed between a save and its
  // line.
  for (const std::string& word : acknowledged) EXPECT_TRUE(kept.count(word)) << word << " was acknowledged";
}

}  // namespace
}  // namespace vellomira::wordlist
