/*
 * Exercises file writing and reading against real files in a temporary folder made for each test.
 * One writer skips the write when the bytes already match and reports whether it wrote; the other
 * is called directly where that comparison does not matter. Several tests end by counting regular
 * files, which would expose a leftover temporary.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/read_file.h"
#include "common/write_file.h"
#include "tests/support/temp_folder.h"

namespace vellomira {
namespace {

namespace fs = std::filesystem;

class WriteFile : public ::testing::Test {
 protected:

  // An unreadable file is recorded as a failure and gives an empty string, so the calling test
  // goes on to its own comparison.
  static std::string contents(const fs::path& path) {
    auto bytes = read_file(path);
    EXPECT_TRUE(bytes) << bytes.error().message;
    return bytes ? *bytes : "";
  }
  // Only the files the test made: no temporary left behind.
  size_t file_count() const {
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }

  // Must stay above dir_, which refers into it: members are initialised in the order they are
  // declared.
  test_support::TempFolder folder_{"vellomira-write-file"};
  const fs::path& dir_ = folder_.path();
};

TEST_F(WriteFile, CreatesTheFileAndItsFolders) {
  const fs::path file = dir_ / "a" / "b" / "out.txt";
  auto written = write_file_if_changed(file, "first");
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_TRUE(*written);
  EXPECT_EQ(contents(file), "first");
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(WriteFile, LeavesTheSameBytesUntouched) {
  const fs::path file = dir_ / "out.bin";
  // The explicit length, 4 + 1 + 5, keeps the bytes after the NUL, which a plain literal would
  // lose.
  const std::string bytes("same\0bytes", 10);
  ASSERT_TRUE(write_file_if_changed(file, bytes));
  // Set the time back so that any rewrite would show, however coarse the clock.
  const auto old_time = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, old_time);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  auto written = write_file_if_changed(file, bytes);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_FALSE(*written);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(fs::last_write_time(file), old_time);
  // The inode is compared too: replacing the file by renaming another over it would change the
  // inode even if the time were restored.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(WriteFile, RewritesChangedBytesOfAnySize) {
  const fs::path file = dir_ / "out.txt";
  ASSERT_TRUE(write_file_if_changed(file, "abcd"));
  // Each text is written over the one before: same length with another last byte, then shorter,
  // longer and empty. A check of size alone would miss "abce" after "abcd".
  for (const std::string next : {"abce", "abc", "abcdef", ""}) {
    auto written = write_file_if_changed(file, next);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_TRUE(*written) << '"' << next << '"';
    EXPECT_EQ(contents(file), next);
  }
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(WriteFile, ReadsBackByteForByteAndNamesAFileThatCannotBeRead) {
  std::string bytes;
  // Makes 16,384 bytes with each byte value 64 times, so NUL, line ends and high bytes must all
  // survive.
  for (int i = 0; i < 256 * 64; ++i) bytes += static_cast<char>(i % 256);
  ASSERT_TRUE(write_file_atomically(dir_ / "all-bytes", bytes));
  auto back = read_file(dir_ / "all-bytes");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, bytes);

  auto missing = read_file(dir_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "cannot read " + (dir_ / "missing").string());
}

TEST_F(WriteFile, ReportsWhatCannotBeWritten) {
  const fs::path blocker = dir_ / "plain-file";
  ASSERT_TRUE(write_file_atomically(blocker, "x"));

  // The parent of this path is a plain file, so the folder it needs cannot be created.
  auto under_a_file = write_file_if_changed(blocker / "out.txt", "y");
  ASSERT_FALSE(under_a_file);
  EXPECT_NE(under_a_file.error().message.find(blocker.string()), std::string::npos) << under_a_file.error().message;

  fs::create_directory(dir_ / "folder");
  auto over_a_folder = write_file_atomically(dir_ / "folder", "z");
  ASSERT_FALSE(over_a_folder);
  EXPECT_NE(over_a_folder.error().message.find("cannot write"), std::string::npos) << over_a_folder.error().message;
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  // The one file is the blocker; the failed writes left nothing beside it.
  EXPECT_EQ(file_count(), 1u);
}

}  // namespace
}  // namespace vellomira
