// The record's file: where it lives, what survives a restart and a killed process, what
// happens to a damaged file, and the one writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "common/read_file.h"
#include "common/user_data_file.h"
#include "study/study_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace vellomira::study {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// Runs StudyFile against real files in temporary folders and compares what it returns with what is
// on disk. The tests change the record through grade, which calls grade_card inside
// StudyFile::update and hands a refusal back as the callback's error, or through update callbacks
// of their own. They then look again through the same object, through a fresh StudyFile on the
// same path, or at the raw bytes with read_file. Contention is tried with threads in one process
// and a crash with a child process killed part way.
Result<void> grade(StudyFile& file, const std::string& card) {
  return file.update([&](Json& record) -> Result<bool> {
    if (auto graded = grade_card(record, card, 3, {{"due", "2027-01-01"}}, Json::object(), utc_now()); !graded) {
      return graded.error();
    }
    return true;
  });
}

TEST(StudyFile, LivesInTheDataFolderNamedAfterTheApp) {
  test_support::ScopedEnvironment env;
  // Both variables are given values, so the result does not depend on the machine; XDG_DATA_HOME
  // wins while it is set, and HOME counts only once it is gone.
  env.set("HOME", "/home/reader");
  env.set("XDG_DATA_HOME", "/data");
  EXPECT_EQ(StudyFile::default_path("app.id"), fs::path("/data/app.id/study.json"));
  env.unset("XDG_DATA_HOME");
  EXPECT_EQ(StudyFile::default_path("app.id"), fs::path("/home/reader/.local/share/app.id/study.json"));
}

TEST(StudyFile, AMissingFileIsAnEmptyRecordAndChangesAreThereAfterARestart) {
  TempFolder folder;
  // The "app" folder does not exist yet, so the first change also has to create it.
  const fs::path path = folder.path() / "app" / "study.json";
  {
    StudyFile file(path);
    auto empty = file.read();
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_EQ(empty->record, empty_record());
    EXPECT_FALSE(empty->problem);
    EXPECT_FALSE(fs::exists(path)) << "reading alone writes nothing";
    ASSERT_TRUE(grade(file, "p:1"));
    ASSERT_TRUE(file.update([](Json& record) -> Result<bool> {
      if (auto marked = mark_day(record, "2696-1-d7601c43", MarkKind::done, utc_now()); !marked) return marked.error();
      return true;
    }));
  }
  // The first StudyFile ended with the block above, so what this one returns can only come from
  // disk.
  StudyFile again(path);
  auto record = again.read();
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_TRUE(record->record["cards"].contains("p:1"));
  EXPECT_TRUE(record->record["days"]["2696-1-d7601c43"].contains("done"));
  // The lock file stays behind, and the exact list also shows that no temporary file is left.
  // names_in sorts, so the order is fixed.
  EXPECT_EQ(test_support::names_in(path.parent_path()), (std::vector<fs::path>{"study.json", "study.json.lock"}));
}

TEST(StudyFile, ARefusedChangeWritesNothingAndKeepsTheRecord) {
  TempFolder folder;
  const fs::path path = folder.path() / "study.json";
  StudyFile file(path);
  ASSERT_TRUE(grade(file, "p:1"));
  const std::string before = read_file(path).value();
  Result<void> refused = file.update([](Json& record) -> Result<bool> {
    record["cards"].clear();  // a change half made, then refused
    return Error{"评分应为 1 到 4"};
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "评分应为 1 到 4");
  EXPECT_EQ(read_file(path).value(), before);
  // The same object is asked too: a half-made change kept in memory would show here even with the
  // file untouched.
  EXPECT_TRUE(file.read()->record["cards"].contains("p:1"));
}

TEST(StudyFile, ADamagedFileIsKeptAsideAndReported) {
  TempFolder folder;
  const std::string whole = serialise_record(empty_record());
  // The texts fail at different depths: some do not parse, some carry the wrong format or version,
  // and one has the right header but a number where a card's object belongs. The binary text
  // states its length of 3 because its first byte is a NUL, which would otherwise end it at once.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut off", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"another format", "{\"format\": \"vellomira-wordlist\", \"version\": 1, \"entries\": []}"},
      {"newer version", "{\"format\": \"vellomira-study\", \"version\": 2, \"days\": {}, \"cards\": {}, \"log\": []}"},
      {"a card without state", "{\"format\": \"vellomira-study\", \"version\": 1, \"days\": {}, \"cards\": {\"c\": 1}, \"log\": []}"},
      {"binary", std::string("\0\xff\xfe", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder.path() / c.name / "study.json";
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before StudyFile reads them.
    std::ofstream(path, std::ios::binary) << c.text;
    StudyFile file(path);
    auto record = file.read();
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(record->record, empty_record());
    // Damage does not make read() fail: it succeeds with an empty record, and problem carries the
    // message.
    ASSERT_TRUE(record->problem);
    EXPECT_NE(record->problem->find("学习记录文件已损坏"), std::string::npos) << *record->problem;
    std::vector<fs::path> names = test_support::names_in(path.parent_path());
    // The name goes on after "damaged-", so it is found by its prefix, and the message must
    // mention the full name.
    auto aside = std::find_if(names.begin(), names.end(),
                              [](const fs::path& n) { return n.string().starts_with("study.json.damaged-"); });
    ASSERT_NE(aside, names.end());
    EXPECT_NE(record->problem->find(aside->string()), std::string::npos);
    EXPECT_EQ(read_file(path.parent_path() / *aside).value(), c.text);
    // A new change starts a new study.json and must leave the copy set aside as it was.
    ASSERT_TRUE(grade(file, "p:1"));
    EXPECT_EQ(read_file(path.parent_path() / *aside).value(), c.text);
  }
}

TEST(StudyFile, OnlyOneProcessWritesTheRecordAndCallsWithinItAllLand) {
  TempFolder folder;
  const fs::path path = folder.path() / "study.json";
  StudyFile first(path);
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&first, t] {
      // The ids are 0-9, 100-109, 200-209 and 300-309, all different. Four threads with 10 grades
      // each must give 40 log entries; an update that overwrote another's work would leave fewer.
      for (int i = 0; i < 10; ++i) ASSERT_TRUE(grade(first, std::to_string(t * 100 + i)));
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(first.read()->record["log"].size(), 40u);
  // first is still alive, so a second StudyFile is refused, even within the same process.
  StudyFile second(path);
  Result<void> refused = grade(second, "late");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "学习记录正由另一个阅读器使用");
}

// A writer killed with SIGKILL at any moment: every grade it acknowledged is in the file,
// and the file is whole.
TEST(StudyFile, EveryGradeAcknowledgedBeforeAKillSurvivesIt) {
  TempFolder folder;
  const fs::path path = folder.path() / "study.json";
  std::set<std::string> acknowledged;
  {
    // 400 cards leave the writer busy after the 60 lines read here. Had it finished before the
    // signal, wait() would report an exit code and signal 0, and the check below would fail.
    test_support::ChildProcess writer({VELLOMIRA_STUDY_WRITER, path.string(), "400"});
    for (int i = 0; i < 60; ++i) {
      const std::string line = writer.read_line();
      ASSERT_TRUE(line.starts_with("graded ")) << line;
      // 7 is the length of "graded ", so the card id remains.
      acknowledged.insert(line.substr(7));
    }
    writer.send_signal(SIGKILL);
    EXPECT_EQ(writer.wait().signal, SIGKILL);
  }
  StudyFile after(path);
  auto record = after.read();
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_FALSE(record->problem) << *record->problem;
  // The file may hold further cards whose lines were never read, so the test asks only that the
  // acknowledged ones are there.
  for (const std::string& card : acknowledged) EXPECT_TRUE(record->record["cards"].contains(card)) << card;
}

}  // namespace
}  // namespace vellomira::study
