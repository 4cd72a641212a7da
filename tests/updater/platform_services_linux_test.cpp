/*
 * Exercises the Linux platform services against a temporary home, real environment variables and
 * real child processes. A test sets up its folders and variables first and then calls the service,
 * because the results depend on what the process environment holds at that time. ScopedEnvironment
 * carries the changes, and the exit test runs its calls in child processes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/scoped_environment.h"
#include "tests/updater/support/test_support.h"
#include "updater/platform_services.h"

namespace vellomira::updater {
namespace {

using testing::TempDir;

// Each test runs in its own process under CTest, so the environment set here is what
// GLib reads the first time it is asked.
TEST(LinuxPlatformServices, DesktopFolderFollowsXdgUserDirs) {
  TempDir home;
  std::filesystem::create_directories(home.path() / "config");
  // GLib reads this file from XDG_CONFIG_HOME and expands $HOME, so the expected path lies under
  // the temporary home.
  testing::write_file(home.path() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  test_support::ScopedEnvironment env;
  env.set("HOME", home.path());
  env.set("XDG_CONFIG_HOME", home.path() / "config");
  auto services = make_system_platform_services();
  auto desktop = services->desktop_folder();
  ASSERT_TRUE(desktop) << desktop.error().message;
  EXPECT_EQ(*desktop, home.path() / "Schreibtisch");
}

TEST(LinuxPlatformServices, AMissingDesktopFolderIsMade) {
  TempDir home;
  test_support::ScopedEnvironment env;
  env.set("HOME", home.path());
  // Pointing this at a folder that does not exist keeps a user-dirs file from outside the test
  // from deciding the result.
  env.set("XDG_CONFIG_HOME", home.path() / "config");  // no user-dirs file: GLib's ~/Desktop
  auto desktop = make_system_platform_services()->desktop_folder();
  ASSERT_TRUE(desktop) << desktop.error().message;
  EXPECT_EQ(*desktop, home.path() / "Desktop");
  // Nothing in the test makes this folder, so its existence shows that desktop_folder did.
  EXPECT_TRUE(std::filesystem::is_directory(*desktop));
}

TEST(LinuxPlatformServices, TemporaryFolderAndEnvironment) {
  TempDir dir;
  test_support::ScopedEnvironment env;
  env.set("TMPDIR", dir.path());
  auto services = make_system_platform_services();
  EXPECT_EQ(*services->temp_folder(), dir.path());
  env.set("SYSTEMROOT", "C:\\Windows");
  EXPECT_EQ(services->environment_variable("SYSTEMROOT"), "C:\\Windows");
  // The same services object sees the change, so the variable is read at each call. An unset name
  // gives nullopt, not an empty string.
  env.unset("SYSTEMROOT");
  EXPECT_EQ(services->environment_variable("SYSTEMROOT"), std::nullopt);
}

TEST(LinuxPlatformServices, OpenStartsTheProgramWithItsParameters) {
  TempDir dir;
  const auto script = dir.path() / "installer";
  const auto out = dir.path() / "args.txt";
  // The script prints one argument per line into a .tmp file and then renames it. Once args.txt
  // exists it is complete, so the wait below cannot read half of it.
  testing::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() +
                                  ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
  // Without the execute bit the script could not be started as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // The parameter string is split like a command line: quotes keep "lesson 3" together, and a
  // backslash before a quote makes it a plain character, which gives six arguments.
  ASSERT_TRUE(make_system_platform_services()->shell_open(script, "/P /R /UPDATE /ARGS \"lesson 3\" a\\\"b"));
  // The script may still be running when shell_open returns, so this polls for up to 5 seconds,
  // 100 waits of 50 ms.
  for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::read_file(out), "/P\n/R\n/UPDATE\n/ARGS\nlesson 3\na\"b\n");
}

TEST(LinuxPlatformServices, AProgramThatCannotStartIsAnError) {
  TempDir dir;
  auto services = make_system_platform_services();
  auto missing = services->shell_open(dir.path() / "no-such-installer", "");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("no-such-installer"), std::string::npos) << missing.error().message;
  test_support::ScopedEnvironment env;
  env.set("PATH", dir.path());  // no xdg-open on it
  EXPECT_FALSE(services->open_document(dir.path() / "package.deb"));
}

TEST(LinuxPlatformServices, ExitEndsTheProcessWithTheStatus) {
  // EXPECT_EXIT runs the call in a child process, so ending it leaves the test itself alive.
  EXPECT_EXIT(make_system_platform_services()->exit_process(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(make_system_platform_services()->exit_process(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace vellomira::updater
