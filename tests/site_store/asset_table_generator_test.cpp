// Runs the real generator (VELLOMIRA_ASSET_TABLE_GENERATOR) on small folders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/read_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The exit status and all text of one run. Standard error is merged into output, so error messages
// are searched there too.
struct GeneratorRun {
  int status;
  std::string output;
};

// Replaces an existing file, which the tests use to change a page or damage a cache entry between
// two runs.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
  auto bytes = vellomira::read_file(path);
  // The text after << is evaluated just when the check fails, so error() is not called on a good
  // result. A failed read is recorded, and the test goes on with an empty string.
  EXPECT_TRUE(bytes) << bytes.error().message;
  return bytes ? std::move(bytes).value() : std::string();
}

// Keeps site, output and cache side by side under one temporary root. The cache stays between
// calls of generate, so a second call in the same test is a rebuild. SetUp creates just the site
// folder.
class AssetTableGenerator : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(site_); }

  GeneratorRun generate() const {
    using namespace vellomira::test_support;
    const auto finished = run_process({VELLOMIRA_ASSET_TABLE_GENERATOR, "--site", site_.string(), "--out",
                                       out_.string(), "--cache", cache_.string(), "--gperf", VELLOMIRA_GPERF,
                                       "--jobs", "2"},
                                      ProcessOptions().errors(ErrorStream::to_stdout));
    // A run that ended without an exit code becomes -1, so it counts as a failure in the checks
    // below.
    return {finished.status.code.value_or(-1), finished.output.out};
  }

  std::vector<fs::path> cache_files() const {
    std::vector<fs::path> files;
    // Throws if the cache folder does not exist, so call this after a successful run.
    for (const auto& entry : fs::recursive_directory_iterator(cache_)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
  }

  // Must stay the first member: the three paths below are initialised from it, in the order of
  // declaration.
  vellomira::test_support::TempFolder root_{"vellomira-generator"};
  fs::path site_ = root_.path() / "site";
  fs::path out_ = root_.path() / "out";
  fs::path cache_ = root_.path() / "cache";
};

TEST_F(AssetTableGenerator, StoresIdenticalFilesOnceAndIndexesEveryKey) {
  write(site_ / "index.html", "<!DOCTYPE html><html>home</html>");
  write(site_ / "static/themes/o/js/book.js", "var book = 1;\n");
  // Same bytes as book.js under another name. The five files therefore give four streams, the
  // empty file having one of its own, while both names still need a key in the index.
  write(site_ / "static/themes/o/js/wordbook.js", "var book = 1;\n");
  write(site_ / "static/empty.txt", "");
  write(site_ / "odd name \"quoted\"?.txt", "odd");
  fs::create_directories(site_ / "empty_folder");

  const GeneratorRun run = generate();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("5 files"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 distinct streams"), std::string::npos) << run.output;

  // The blob is exactly the distinct streams, each cached once.
  const auto cached = cache_files();
  ASSERT_EQ(cached.size(), 4u);
  size_t total = 0;
  for (const auto& file : cached) total += fs::file_size(file);
  // Equal sizes leave no room for padding, headers or a second copy of a shared stream.
  EXPECT_EQ(fs::file_size(out_ / "embedded_site.blob"), total);

  const std::string index = read(out_ / "embedded_site_index.cpp");
  for (const char* key : {"\"/index.html\"", "\"/static/themes/o/js/book.js\"", "\"/static/themes/o/js/wordbook.js\"",
                          "\"/static/empty.txt\"", "/odd name \\\"quoted\\\""}) {
    EXPECT_NE(index.find(key), std::string::npos) << key;
  }
  // Folders get no key of their own; just files do.
  EXPECT_EQ(index.find("empty_folder"), std::string::npos);
}

// Runs the generator three times on one cache: from nothing, with no change, and with one changed
// style sheet.
TEST_F(AssetTableGenerator, RebuildReusesTheCacheAndRewritesOnlyChangedOutputs) {
  write(site_ / "index.html", "<!DOCTYPE html><html>home</html>");
  write(site_ / "a.js", std::string(50000, 'a'));
  write(site_ / "b.css", "body { color: black; }");
  ASSERT_EQ(generate().status, 0);
  const auto blob_time = fs::last_write_time(out_ / "embedded_site.blob");
  const auto index_time = fs::last_write_time(out_ / "embedded_site_index.cpp");
  // Makes a rewritten file show a later time, which the comparisons of both later runs rely on.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  GeneratorRun again = generate();
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("0 streams compressed, 3 from cache"), std::string::npos) << again.output;
  // Untouched times matter to a build that goes by them: it need not compile the index again.
  EXPECT_EQ(fs::last_write_time(out_ / "embedded_site.blob"), blob_time);
  EXPECT_EQ(fs::last_write_time(out_ / "embedded_site_index.cpp"), index_time);

  // One page changes: only its stream is made again, and the old one leaves the cache.
  write(site_ / "b.css", "body { color: navy; }");
  GeneratorRun changed = generate();
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_NE(changed.output.find("1 streams compressed, 2 from cache"), std::string::npos) << changed.output;
  EXPECT_NE(fs::last_write_time(out_ / "embedded_site.blob"), blob_time);
  // The new stream of b.css replaces the old one. Had the old one stayed, there would be four
  // files.
  EXPECT_EQ(cache_files().size(), 3u);
}

// An entry must be checked before it is reused, as its mere presence proves nothing. With both
// entries damaged, both streams are made again, and the blob must come out identical to the first.
TEST_F(AssetTableGenerator, DamagedCacheEntryIsMadeAgain) {
  write(site_ / "index.html", "<!DOCTYPE html><html>home</html>");
  write(site_ / "a.js", "var a = 1;");
  ASSERT_EQ(generate().status, 0);
  const std::string blob = read(out_ / "embedded_site.blob");
  // cache_files() returns a finished list, so the folder is no longer being walked while its files
  // are overwritten.
  for (const auto& file : cache_files()) write(file, "damaged");

  GeneratorRun run = generate();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("2 streams compressed, 0 from cache"), std::string::npos) << run.output;
  EXPECT_EQ(read(out_ / "embedded_site.blob"), blob);
}

TEST_F(AssetTableGenerator, FailsOnAMissingOrEmptySiteFolder) {
  // The site folder exists but is still empty here, as SetUp has just made it.
  GeneratorRun empty = generate();
  EXPECT_NE(empty.status, 0);
  EXPECT_NE(empty.output.find("holds no files"), std::string::npos) << empty.output;

  fs::remove_all(site_);
  GeneratorRun missing = generate();
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("site folder not found"), std::string::npos) << missing.output;
  // Neither failed run may leave a blob behind that a later build step could take for a good one.
  EXPECT_FALSE(fs::exists(out_ / "embedded_site.blob"));
}

}  // namespace
