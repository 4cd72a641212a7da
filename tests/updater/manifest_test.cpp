/*
 * Checks how a JSON update manifest becomes an UpdateManifest and how a platform entry is then
 * picked from it. The document holds either a `platforms` object keyed by target or one flat url
 * and signature that answer for whatever key is asked. from_json reports a fault as a message,
 * which the tests compare word for word. platform_candidates builds the ordered keys that
 * resolve_platform_entry tries, and the last test follows that pair from package kind to chosen
 * URL and log lines.
 */
#include <gtest/gtest.h>

#include "updater/manifest.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;

TEST(UpdateManifest, ReadsBothShapes) {
  // The top-level url has no signature beside it, so this parses only because `platforms` takes
  // precedence and the flat pair is not demanded.
  const json per_platform = {
      {"version", "1.2.3"},
      {"url", "https://ignored.example/a"},
      {"platforms",
       {{"windows-x86_64", {{"url", "https://dl.example/w.exe"}, {"signature", "d"}}},
        {"windows-x86_64-msi", {{"url", "https://dl.example/w.msi"}, {"signature", "m"}}}}}};
  auto m = UpdateManifest::from_json(per_platform);
  ASSERT_TRUE(m) << m.error().message;
  ASSERT_TRUE(m->platforms);
  EXPECT_EQ(*m->entry_for("windows-x86_64"), (PlatformEntry{"https://dl.example/w.exe", "d"}));
  EXPECT_EQ(m->entry_for("linux-x86_64").error().message,
            "the platform `linux-x86_64` was not found in the response `platforms` object");

  // Without `platforms` the single pair answers for a key that is no platform name at all, such as
  // "anything".
  auto flat = UpdateManifest::from_json({{"version", "1.2.3"}, {"url", "https://dl.example/f.exe"}, {"signature", "s"}});
  ASSERT_TRUE(flat);
  for (const char* key : {"windows-x86_64", "linux-x86_64", "anything"})
    EXPECT_EQ(*flat->entry_for(key), (PlatformEntry{"https://dl.example/f.exe", "s"}));
}

TEST(UpdateManifest, RejectsMalformedDocuments) {
  struct Case { json document; std::string message; };
  // The row with version 31 also lacks a url and signature, so its message pins that the version
  // type is reported ahead of them. A bad pub_date carries the date parser's text after a field
  // prefix: February 30 gives "day out of range". In the last two rows %ff is a byte that UTF-8
  // does not use, and %c3 opens a two-byte sequence that the following dot cannot complete.
  const Case cases[] = {
      {json::array(), "invalid type: expected an update manifest object"},
      {{{"url", "https://a.example/"}, {"signature", "s"}}, "missing field `version`"},
      {{{"version", 31}}, "invalid type for `version`: expected a string"},
      {{{"version", "1.0.0"}, {"notes", 1}, {"url", "https://a.example/"}, {"signature", "s"}},
       "invalid type for `notes`: expected a string"},
      {{{"version", "1.0.0"}, {"platforms", {{"windows-x86_64", {{"signature", "s"}}}}}}, "missing field `url`"},
      {{{"version", "1.0.0"}, {"platforms", {{"windows-x86_64", {{"url", "https://a.example/"}}}}}},
       "missing field `signature`"},
      {{{"version", "1.0.0"}, {"platforms", {{"windows-x86_64", {{"url", "no url"}, {"signature", "s"}}}}}},
       "Bad scheme"},
      {{{"version", "1.0.0"}, {"platforms", "windows"}}, "invalid type for `platforms`: expected an object"},
      {{{"version", "1.0.0"}, {"signature", "s"}}, "the `url` field was not set on the updater response"},
      {{{"version", "1.0.0"}, {"url", "https://a.example/"}}, "the `signature` field was not set on the updater response"},
      {{{"version", "1.0.0"}, {"pub_date", "2026-02-30T00:00:00Z"}, {"url", "https://a.example/"}, {"signature", "s"}},
       "invalid value for `pub_date`: day out of range"},
      // Found by fuzzing: a percent-encoded host decodes to a byte that is not UTF-8.
      {json::parse(R"({"version":"1.0.0","url":"https://%ff/","signature":"s"})"),
       "invalid value for `url`: not valid UTF-8 once decoded"},
      {json::parse(R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a%c3.example/","signature":"s"}}})"),
       "invalid value for `url`: not valid UTF-8 once decoded"},
  };
  for (const auto& c : cases) {
    auto m = UpdateManifest::from_json(c.document);
    // Leaves the test at once if a document parses, because m.error() below needs a failed result.
    ASSERT_FALSE(m) << c.document.dump();
    EXPECT_EQ(m.error().message, c.message) << c.document.dump();
  }
}

TEST(UpdateManifest, DescribeNeverThrowsOnStrayBytes) {
  // Setting the fields directly goes round from_json, which turns down a url that decodes to such
  // bytes. The \xc3 in notes is a lead byte with nothing after it.
  UpdateManifest m;
  m.flat = PlatformEntry{"https://\xff/", "s\xfe"};
  m.notes = std::string("\xc3");
  std::string text;
  ASSERT_NO_THROW(text = m.describe());
  // EF BF BD is U+FFFD in UTF-8: the stray FF is replaced and the text around it stays.
  EXPECT_NE(text.find("https://\xef\xbf\xbd/"), std::string::npos) << text;
}

TEST(PlatformResolution, TriesThePackageKindFirstThenThePlainKey) {
  EXPECT_EQ(platform_candidates("windows", "x86_64", "nsis"),
            (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
  // The kind "unknown" adds no suffixed key, so only the plain one is left.
  EXPECT_EQ(platform_candidates("windows", "x86_64", "unknown"), std::vector<std::string>{"windows-x86_64"});

  // There is an msi entry but no nsis entry, so msi matches at its first key and nsis has to fall
  // back to the plain one.
  auto m = UpdateManifest::from_json(
      {{"version", "1.0.0"},
       {"platforms",
        {{"windows-x86_64", {{"url", "https://a.example/plain.exe"}, {"signature", "p"}}},
         {"windows-x86_64-msi", {{"url", "https://a.example/p.msi"}, {"signature", "m"}}}}}});
  ASSERT_TRUE(m);
  std::vector<std::string> log;
  // The sink holds log by reference, so lines from successive calls pile up in it.
  LogSink sink = [&](LogLevel, const std::string& line) { log.push_back(line); };

  EXPECT_EQ(resolve_platform_entry(*m, std::nullopt, platform_candidates("windows", "x86_64", "msi"), sink)->url,
            "https://a.example/p.msi");
  EXPECT_EQ(resolve_platform_entry(*m, std::nullopt, platform_candidates("windows", "x86_64", "nsis"), sink)->url,
            "https://a.example/plain.exe");
  // One line is logged per key tried: msi stops after one and nsis takes two, three in all. The
  // comparison has to stand before the next resolve call, which shares the sink.
  EXPECT_EQ(log, (std::vector<std::string>{"Searching for updater target 'windows-x86_64-msi' in release data",
                                           "Searching for updater target 'windows-x86_64-nsis' in release data",
                                           "Searching for updater target 'windows-x86_64' in release data"}));

  auto none = resolve_platform_entry(*m, std::nullopt, platform_candidates("linux", "aarch64", "deb"), sink);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message,
            "None of the fallback platforms `[\"linux-aarch64-deb\", \"linux-aarch64\"]` were found in the response "
            "`platforms` object");
  // An explicit target replaces the candidates: windows-x86_64 is in both the list and the
  // manifest, yet the lookup fails and names only darwin-aarch64.
  auto custom = resolve_platform_entry(*m, std::string("darwin-aarch64"), {"windows-x86_64"}, sink);
  ASSERT_FALSE(custom);
  EXPECT_EQ(custom.error().message, "the platform `darwin-aarch64` was not found in the response `platforms` object");
}

}  // namespace
}  // namespace vellomira::updater
