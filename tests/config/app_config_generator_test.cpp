// The configuration generator writes its output only when the output would change, so a
// rebuild recompiles nothing that uses the configuration unless app.json changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/read_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  auto bytes = vellomira::read_file(path);
  EXPECT_TRUE(bytes) << bytes.error().message;
  return bytes ? *bytes : "";
}

int generate(const fs::path& out) {
  using namespace vellomira::test_support;
  const auto run = run_process({VELLOMIRA_CONFIG_GENERATOR, VELLOMIRA_APP_JSON, out.string()},
                               ProcessOptions().errors(ErrorStream::to_stdout));
  EXPECT_EQ(run.status.code, 0) << run.output.out;
  return run.status.code.value_or(-1);
}

TEST(AppConfigGenerator, RewritesItsOutputOnlyWhenItWouldChange) {
  const vellomira::test_support::TempFolder folder("vellomira-config-gen");
  const fs::path& dir = folder.path();
  const fs::path out = dir / "app_config_data.cpp";

  ASSERT_EQ(generate(out), 0);
  const std::string source = contents(out);
  EXPECT_NE(source.find("app_config()"), std::string::npos);

  // An hour back, so that a rewrite would show however coarse the file system's clock.
  const auto old_time = fs::last_write_time(out) - std::chrono::hours(1);
  fs::last_write_time(out, old_time);
  ASSERT_EQ(generate(out), 0);
  EXPECT_EQ(fs::last_write_time(out), old_time) << "the second run rewrote an unchanged output";

  std::ofstream(out, std::ios::binary | std::ios::trunc) << "stale";
  ASSERT_EQ(generate(out), 0);
  EXPECT_EQ(contents(out), source);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary was left";
}

}  // namespace
