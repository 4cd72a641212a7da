/*
 * Tests the installation step alone: payload bytes are handed straight to a pending update, with
 * no server and no signature involved. The leading bytes decide whether they are treated as a
 * setup program, an installer package or a zip holding one of these. A recording platform supplies
 * the temporary folder and notes what is opened, with which parameters, and the exit. The tests
 * compare those notes and the files left in the folder with what each install mode or broken
 * payload should give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>

#include "tests/updater/support/test_support.h"
#include "updater/installer.h"
#include "updater/update_client.h"

namespace vellomira::updater {
namespace {

namespace fs = std::filesystem;
using testing::RecordingPlatform;
using testing::TempDir;

Bytes to_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The explicit length keeps the zero byte: built from the bare literal, the string would end after
// three bytes.
const std::string kSetupPayload = std::string("MZ\x90\x00", 4) + "setup program";
const std::string kPackagePayload = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "installer package";

Bytes make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  return to_bytes(testing::make_zip(entries));
}

// Found by fuzzing: the directory claims about 3.7 GB for an entry of a few bytes
// (deflated, so that the stored sizes need not agree).
Bytes zip_declaring_huge_size() {
  // The entry is 66 bytes, mostly one repeated digit, so it compresses well and its stored size
  // differs from its real size anyway.
  Bytes zip = make_zip({{"a.exe", "MZ" + std::string(64, '1')}});
  // The uncompressed size, little-endian, in the local header and in the central directory.
  const std::pair<std::array<std::uint8_t, 4>, int> fields[] = {{{'P', 'K', 3, 4}, 22}, {{'P', 'K', 1, 2}, 24}};
  // The offsets count from each header's signature: the uncompressed size is at 22 in the local
  // header and at 24 in the central directory. Both are changed, so the two agree with each other
  // and only the real data contradicts them. With a single entry, the first match is the right
  // one.
  for (const auto& [signature, offset] : fields) {
    auto at = std::search(zip.begin(), zip.end(), signature.begin(), signature.end());
    EXPECT_NE(at, zip.end());
    // Four bytes of 0xDD read as 3722304989, and being equal they give that number in either byte
    // order.
    std::fill_n(at + offset, 4, std::uint8_t{0xDD});
  }
  return zip;
}

// Paths are relative to root and sorted, which puts a folder before its contents. The tests rely
// on this when they take entries[0] as the update's folder and entries[1] as the file in it.
std::vector<fs::path> tree(const fs::path& root) {
  std::vector<fs::path> out;
  for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root));
  std::sort(out.begin(), out.end());
  return out;
}

// Fills in by hand what a check would otherwise provide. The first process argument is the
// program's own path and does not appear in the expected parameters; the "/EXTRA" setting does.
PendingUpdate pending(std::shared_ptr<RecordingPlatform> platform, InstallMode mode) {
  PendingUpdate u;
  u.app_name = "Vellomira";
  u.version = "31.37.0";
  u.current_version = "31.36.0";
  u.settings.install_mode = mode;
  u.settings.installer_args = {"/EXTRA"};
  u.process_args = {"/opt/vellomira/vellomira", "--page", "lesson 3"};
  u.platform = std::move(platform);
  return u;
}

TEST(PayloadKind, IsToldByTheLeadingBytes) {
  struct Case { std::string bytes; std::optional<PayloadKind> kind; };
  // Besides the usual local header, a zip may start with the end record, as an empty archive does,
  // or with a marker ahead of the first header, such as "PK00". A central directory header in
  // front is refused. Near misses matter too: one byte of "MZ" or seven of the eight package bytes
  // are not enough, and empty input gives an error.
  const Case cases[] = {
      {std::string("PK\x03\x04rest", 8), PayloadKind::Zip},
      {std::string("PK\x05\x06", 4), PayloadKind::Zip},
      {std::string("PK\x07\x08", 4), PayloadKind::Zip},
      {std::string("PK00PK\x03\x04", 8), PayloadKind::Zip},
      {"MZ", PayloadKind::Setup},
      {kPackagePayload, PayloadKind::Package},
      {std::string("PK\x01\x02", 4), std::nullopt},
      {"M", std::nullopt},
      {"", std::nullopt},
      {"#!/bin/sh", std::nullopt},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), std::nullopt},
  };
  for (const auto& c : cases) {
    auto kind = detect_payload_kind(to_bytes(c.bytes));
    if (c.kind) {
      ASSERT_TRUE(kind) << c.bytes;
      EXPECT_EQ(*kind, *c.kind) << c.bytes;
    } else {
      ASSERT_FALSE(kind) << c.bytes;
      EXPECT_EQ(kind.error().message, "invalid updater binary format");
    }
  }
}

TEST(Install, SetupProgramIsWrittenAndOpenedPerInstallMode) {
  struct Case { InstallMode mode; std::string parameters; };
  // The mode changes only the leading switches: "/P /R", "/S /R" or none. The rest is the same,
  // with the configured extra arguments after those of the running program.
  const Case cases[] = {
      {InstallMode::Passive, "/P /R /UPDATE /ARGS --page \"lesson 3\" /EXTRA"},
      {InstallMode::Quiet, "/S /R /UPDATE /ARGS --page \"lesson 3\" /EXTRA"},
      {InstallMode::BasicUi, "/UPDATE /ARGS --page \"lesson 3\" /EXTRA"},
  };
  for (const auto& c : cases) {
    TempDir temp;
    auto platform = std::make_shared<RecordingPlatform>(temp.path());
    auto update = pending(platform, c.mode);
    std::vector<std::string> order;
    // The hook copies the events recorded so far and then adds its own mark, so the copy shows
    // what had happened at the moment it ran.
    update.exit_hook = [&] { order = platform->events; order.push_back("hook"); };
    ASSERT_TRUE(update.install(to_bytes(kSetupPayload)));

    const auto entries = tree(temp.path());
    // Exactly two entries: the folder and the installer in it, with no partial or helper file left
    // over.
    ASSERT_EQ(entries.size(), 2u);
    const std::string folder = entries[0].string();
    // The last six characters are matched by pattern because they are not fixed, unlike the name
    // and version before them.
    EXPECT_TRUE(std::regex_match(folder, std::regex("Vellomira-31\\.37\\.0-updater-[A-Za-z0-9]{6}"))) << folder;
    EXPECT_EQ(entries[1], fs::path(folder) / "Vellomira-31.37.0-installer.exe");
    EXPECT_EQ(testing::read_file(temp.path() / entries[1]), kSetupPayload);

    // The installer is started before the hook closes the windows: after that the process may end.
    EXPECT_EQ(order, (std::vector<std::string>{"open", "hook"}));
    // Read after install has returned, so the exit shows up here while it was still absent from
    // the hook's copy.
    EXPECT_EQ(platform->events, (std::vector<std::string>{"open", "exit"}));
    EXPECT_EQ(platform->opened_program, temp.path() / entries[1]);
    EXPECT_EQ(platform->opened_parameters, c.parameters);
    EXPECT_EQ(platform->exit_status, 0);
  }
}

TEST(Install, PackageIsHandedToTheWindowsInstaller) {
  struct Case { InstallMode mode; std::optional<std::string> system_root; std::string program; std::string flag; };
  // With a system root the full path below System32 is used; without one the bare program name is
  // left for the system to look up.
  const Case cases[] = {
      {InstallMode::Passive, "C:\\Windows", "C:\\Windows\\System32\\msiexec.exe", "/passive"},
      {InstallMode::Quiet, std::nullopt, "msiexec.exe", "/quiet"},
      {InstallMode::BasicUi, "D:\\Win", "D:\\Win\\System32\\msiexec.exe", "/qb+"},
  };
  for (const auto& c : cases) {
    TempDir temp;
    auto platform = std::make_shared<RecordingPlatform>(temp.path());
    platform->system_root = c.system_root;
    ASSERT_TRUE(pending(platform, c.mode).install(to_bytes(kPackagePayload)));
    const auto entries = tree(temp.path());
    ASSERT_EQ(entries.size(), 2u);
    const fs::path package = temp.path() / entries[1];
    EXPECT_EQ(entries[1].filename(), "Vellomira-31.37.0-installer.msi");
    EXPECT_EQ(testing::read_file(package), kPackagePayload);
    EXPECT_EQ(platform->opened_program, fs::path(c.program));
    // The package path is quoted because it may contain spaces. The program's arguments travel
    // inside one quoted property, so their own quotes are doubled: --page "lesson 3" becomes
    // "--page ""lesson 3""".
    EXPECT_EQ(platform->opened_parameters, "/i \"" + package.string() + "\" " + c.flag +
                                               " /promptrestart /EXTRA AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--page "
                                               "\"\"lesson 3\"\"\"");
    EXPECT_EQ(platform->exit_status, 0);
  }
}

TEST(Install, ZipIsExtractedAndItsFirstInstallerOpened) {
  struct Case { std::vector<std::pair<std::string, std::string>> entries; std::string opened; bool msi; };
  // In the second case a.exe is opened although b.msi comes first in the archive, so the position
  // in the archive does not decide. The third has an entry ending in a slash, which must become a
  // folder, and a package as its only installer.
  const Case cases[] = {
      {{{"readme.txt", "hi"}, {"Vellomira_31.37.0_x64-setup.exe", kSetupPayload}}, "Vellomira_31.37.0_x64-setup.exe", false},
      {{{"b.msi", kPackagePayload}, {"a.exe", kSetupPayload}}, "a.exe", false},
      {{{"docs/", ""}, {"docs/guide.txt", "x"}, {"Vellomira.msi", kPackagePayload}}, "Vellomira.msi", true},
  };
  for (const auto& c : cases) {
    TempDir temp;
    auto platform = std::make_shared<RecordingPlatform>(temp.path());
    ASSERT_TRUE(pending(platform, InstallMode::Passive).install(make_zip(c.entries)));
    const auto entries = tree(temp.path());
    const fs::path folder = temp.path() / entries[0];
    for (const auto& [name, content] : c.entries) {
      // All entries are checked, not only the installer, so the files beside it must be unpacked
      // unchanged as well.
      if (name.back() == '/') EXPECT_TRUE(fs::is_directory(folder / name)) << name;
      else EXPECT_EQ(testing::read_file(folder / name), content) << name;
    }
    if (c.msi) {
      // No system root is set on this platform, hence the bare name; the package itself shows up
      // only in the parameters.
      EXPECT_EQ(platform->opened_program, fs::path("msiexec.exe"));
      EXPECT_NE(platform->opened_parameters.find((folder / c.opened).string()), std::string::npos);
    } else {
      EXPECT_EQ(platform->opened_program, folder / c.opened);
    }
  }
}

TEST(Install, FailuresOpenNothing) {
  struct Case { std::string what; Bytes payload; std::string message; };
  // An installer must lie at the top of the archive with a lower-case extension, so "setup.EXE"
  // and "lib/inner.exe" do not count. One bad entry refuses the whole archive, even when a good
  // "ok.exe" comes before it. Backslashes need a case of their own, since on POSIX they are
  // ordinary characters in a path and would not be seen as separators.
  const std::vector<Case> cases = {
      {"unknown format", to_bytes("#!/bin/sh\n"), "invalid updater binary format"},
      {"zip without installer", make_zip({{"readme.txt", "hi"}, {"setup.EXE", "x"}, {"lib/inner.exe", "x"}}),
       "binary for the current target not found in the archive"},
      {"zip entry climbing out", make_zip({{"../escaped.exe", kSetupPayload}}),
       "the archive entry `../escaped.exe` would be written outside the extraction folder"},
      {"zip entry climbing out deeper", make_zip({{"ok.exe", "x"}, {"a/../../escaped.exe", kSetupPayload}}),
       "the archive entry `a/../../escaped.exe` would be written outside the extraction folder"},
      {"zip entry with backslashes", make_zip({{"..\\escaped.exe", kSetupPayload}}),
       "the archive entry `..\\escaped.exe` would be written outside the extraction folder"},
      {"absolute zip entry", make_zip({{"/vellomira-escaped.exe", kSetupPayload}}),
       "the archive entry `/vellomira-escaped.exe` would be written outside the extraction folder"},
      {"zip entry declaring more than it holds", zip_declaring_huge_size(),
       "the archive entry `a.exe` is not the size its directory declares"},
  };
  for (const auto& c : cases) {
    TempDir outer;
    const fs::path temp = outer.path() / "temp";
    fs::create_directory(temp);
    auto platform = std::make_shared<RecordingPlatform>(temp);
    bool hook_ran = false;
    auto update = pending(platform, InstallMode::Passive);
    // A failed installation must not run the hook, or the application would close its windows with
    // no installer started.
    update.exit_hook = [&] { hook_ran = true; };
    auto result = update.install(c.payload);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().message, c.message) << c.what;
    EXPECT_TRUE(platform->events.empty()) << c.what;
    EXPECT_FALSE(hook_ran) << c.what;
    // Nothing lands beside the temporary folder, and a refused archive leaves its folder empty.
    for (const auto& e : tree(outer.path())) EXPECT_EQ(*e.begin(), fs::path("temp")) << c.what << ": " << e;
    // "../escaped.exe" and "a/../../escaped.exe" both climb just one level, from the extraction
    // folder into temp, where the loop above would accept them; the search by name catches that.
    for (const auto& e : tree(temp)) {
      EXPECT_EQ(e.filename().string().find("escaped"), std::string::npos) << c.what << ": " << e;
      if (fs::is_regular_file(temp / e)) {
        // Whatever remains of a refused archive must be tiny, far from the gigabytes the altered
        // entry declares.
        EXPECT_LE(fs::file_size(temp / e), 64u * 1024) << c.what << ": " << e;
      }
    }
    // The absolute entry would land at the file system's root, which neither scan covers.
    EXPECT_FALSE(fs::exists(fs::path("/") / "vellomira-escaped.exe"));
  }
}

}  // namespace
}  // namespace vellomira::updater
