/*
 * Runs resolve_site_path against in-memory stores, from request path to bytes and type. The path
 * is percent-decoded, repaired to valid UTF-8 and normalised to a key. The lookup then tries that
 * key, the key with ".html", the key with "/index.html" and at last the home page. Parameterised
 * cases cover the successful answers. The separate tests remove the home page or damage streams,
 * to show how a step that fails hands over to the next and what error is left when none succeeds.
 */
#include "site_store/resolve_site_path.h"

#include <gtest/gtest.h>

#include "tests/site_store/book_fixture.h"
#include "tests/site_store/fixture_store.h"

namespace vellomira::site_store {
namespace {

using namespace testing;

struct ResolveCase {
  // Becomes the end of the generated test name, so it must be unique within the suite and use only
  // letters, digits and underscores.
  const char* name;
  std::string path;
  // The bytes expected after any UTF-8 repair, which can differ from what is stored.
  std::string body;
  std::string content_type;
};

// Found by GoogleTest through argument-dependent lookup, so a failure shows the case name and path
// instead of a dump of the object's bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name << " [" << c.path << "]"; }

class ResolveSitePath : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveSitePath, ServesTheExpectedFileAndType) {
  // Static, so the files are compressed once and the store is shared by the cases that run in the
  // same process.
  static const AssetStore store = [] {
    auto files = book_files();
    // The key holds the replacement character itself, because the request path is repaired before
    // the lookup. Both "caf%FF" and "caf%E4%BD" must arrive at this key.
    files["/static/caf\xEF\xBF\xBD.txt"] = "repaired key";
    files["/a+b.txt"] = "plus kept";
    files["/styles.css/index.html"] = "folder named like a style sheet";
    // One lone invalid byte and one truncated three-byte sequence: each is expected to become a
    // single replacement character.
    files["/broken.html"] = "<!DOCTYPE html>\xFF ok \xE4\xBD";
    // Holds invalid UTF-8 too, but its type is text/plain, so it must come back unrepaired.
    files["/raw.txt"] = "\xFF\xFE raw";
    return store_of_files(files);
  }();
  const ResolveCase& c = GetParam();
  Result<ResolvedAsset> resolved = resolve_site_path(store, c.path);
  ASSERT_TRUE(resolved.ok()) << resolved.error().message;
  EXPECT_EQ(resolved->bytes, c.body);
  EXPECT_EQ(resolved->content_type, c.content_type);
  EXPECT_FALSE(resolved->policy.has_value());
}

// U+FFFD in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// Many cases expect the home page because a missing key is answered by the last step, not by an
// error. "%2e%2e" decodes to "..", which the key keeps, so no stored key matches and kHome is
// returned. "js%2.js" keeps its malformed escape and ends the same way. By contrast "%5C" and
// "%2F" decode before the path is split, so they work as separators and reach js.js.
INSTANTIATE_TEST_SUITE_P(
    Chain, ResolveSitePath,
    ::testing::Values(
        ResolveCase{"empty", "", kHome, "text/html"},
        ResolveCase{"root", "/", kHome, "text/html"},
        ResolveCase{"double_slash", "//", kHome, "text/html"},
        ResolveCase{"home_by_name", "/index.html", kHome, "text/html"},
        ResolveCase{"folder_trailing_slash", "/vellomiratheon/vellomiratheon-01/", kVolume, "text/html"},
        ResolveCase{"folder_no_slash", "/vellomiratheon/vellomiratheon-01", kVolume, "text/html"},
        ResolveCase{"pagination_page", "/vellomiratheon/vellomiratheon-01/page/1/", kVolume, "text/html"},
        ResolveCase{"lesson_without_suffix", "/vellomiratheon/vellomiratheon-05/2872", kLesson, "text/html"},
        ResolveCase{"lesson_with_suffix", "/vellomiratheon/vellomiratheon-05/2872.html", kLesson, "text/html"},
        ResolveCase{"site_script", "/static/themes/o/js/js.js", kSiteScript, "text/javascript"},
        ResolveCase{"file_with_trailing_slash", "/static/themes/o/js/js.js/", kSiteScript, "text/javascript"},
        ResolveCase{"percent_encoded_dot", "/static/themes/o/js/js%2Ejs", kSiteScript, "text/javascript"},
        ResolveCase{"percent_encoded_dot_lower", "/static/themes/o/js/js%2ejs", kSiteScript, "text/javascript"},
        ResolveCase{"encoded_dot_dot_kept", "/static/themes/o/%2e%2e/o/js/js.js", kHome, "text/html"},
        ResolveCase{"plain_dot_dot_kept", "/static/themes/o/js/../js/js.js", kHome, "text/html"},
        ResolveCase{"doubled_slash", "/static/themes/o//js/js.js", kSiteScript, "text/javascript"},
        ResolveCase{"dot_segment", "/static/themes/o/./js/js.js", kSiteScript, "text/javascript"},
        ResolveCase{"backslashes", "/static\\themes\\o\\js\\js.js", kSiteScript, "text/javascript"},
        ResolveCase{"encoded_backslash", "/static/themes/o/js%5Cjs.js", kSiteScript, "text/javascript"},
        ResolveCase{"encoded_slash", "/static%2Fthemes%2Fo%2Fjs%2Fjs.js", kSiteScript, "text/javascript"},
        ResolveCase{"upper_case_folder", "/Static/themes/o/js/js.js", kHome, "text/html"},
        ResolveCase{"upper_case_suffix", "/static/themes/o/js/js.JS", kHome, "text/html"},
        ResolveCase{"unknown_path", "/no/such/page", kHome, "text/html"},
        ResolveCase{"svg_with_xml_prologue", "/static/themes/o/logo.svg", kLogoSvg, "image/svg+xml"},
        ResolveCase{"png_sniffed", "/static/themes/o/logo.png", kPng, "image/png"},
        ResolveCase{"woff2_sniffed", "/static/themes/o/fonts/fontawesome-webfont.woff2", kWoff2,
                    "application/font-woff"},
        ResolveCase{"eot_falls_to_suffix", "/static/themes/o/fonts/fontawesome-webfont.eot", kEot, "text/html"},
        ResolveCase{"json_by_suffix", "/pagefind/pagefind-entry.json", kEntryJson, "application/json"},
        ResolveCase{"gzip_index_sniffed", "/pagefind/fragment/zh-cn_1a2b3c.pf_fragment", kGzipIndex,
                    "application/gzip"},
        ResolveCase{"plus_stays_plus", "/a+b.txt", "plus kept", "text/plain"},
        ResolveCase{"invalid_utf8_in_path_repaired", "/static/caf%FF.txt", "repaired key", "text/plain"},
        ResolveCase{"truncated_utf8_in_path_repaired", "/static/caf%E4%BD.txt", "repaired key", "text/plain"},
        ResolveCase{"malformed_escape_kept", "/static/themes/o/js/js%2.js", kHome, "text/html"},
        // The type follows the request path, not the key that answered it.
        ResolveCase{"type_from_request_path", "/styles.css", "folder named like a style sheet", "text/css"},
        ResolveCase{"html_repaired", "/broken.html", "<!DOCTYPE html>" + kReplacement + " ok " + kReplacement,
                    "text/html"},
        ResolveCase{"html_repaired_via_fallback", "/broken", "<!DOCTYPE html>" + kReplacement + " ok " + kReplacement,
                    "text/html"},
        ResolveCase{"non_html_served_as_stored", "/raw.txt", "\xFF\xFE raw", "text/plain"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(ResolveSitePath, IdenticalFilesReturnIdenticalBytes) {
  const AssetStore store = store_of_files(book_files());
  auto book = resolve_site_path(store, "/static/themes/o/js/book.js");
  auto wordbook = resolve_site_path(store, "/static/themes/o/js/wordbook.js");
  ASSERT_TRUE(book.ok() && wordbook.ok());
  EXPECT_EQ(book->bytes, wordbook->bytes);
  EXPECT_EQ(book->bytes, kBookScript);
}

// With the home page gone the chain can run out, and the error names the path it looked for. That
// path is decoded, repaired and stripped of outer slashes: "/missing/" is reported as "missing".
// An empty path is reported as "index.html".
TEST(ResolveSitePath, WithoutHomePageFailsWithTheDecodedPath) {
  auto files = book_files();
  files.erase("/index.html");
  const AssetStore store = store_of_files(files);

  struct Case {
    std::string path, message;
  };
  for (const Case& c : {Case{"", "asset not found: index.html"}, Case{"/", "asset not found: index.html"},
                        Case{"/missing/", "asset not found: missing"},
                        Case{"/caf%FF", "asset not found: caf\xEF\xBF\xBD"}}) {
    Result<ResolvedAsset> resolved = resolve_site_path(store, c.path);
    ASSERT_FALSE(resolved.ok()) << c.path;
    EXPECT_EQ(resolved.error().message, c.message);
  }
  // Files that exist are still found.
  EXPECT_TRUE(resolve_site_path(store, "/static/themes/o/js/js.js").ok());
}

// A stream that fails to decode is treated like a missing key, so the lookup moves on. The test
// damages one more step each time and builds a new store from the same map.
TEST(ResolveSitePath, CorruptStreamFallsThroughTheChain) {
  auto streams = compress_all(book_files());
  // Each step of the chain damaged in turn: the next one answers.
  streams["/vellomiratheon/vellomiratheon-05/2872"] = "not a brotli stream";
  // Only the first 10 bytes are kept, so the stream starts properly but ends too early.
  streams["/vellomiratheon/vellomiratheon-05/2872.html"] = streams["/vellomiratheon/vellomiratheon-05/2872.html"].substr(0, 10);
  // The undamaged file has no such key. It is added so that a distinct body proves which step
  // answered.
  streams["/vellomiratheon/vellomiratheon-05/2872/index.html"] = compress("third step");
  // store_of_streams takes its map by value, so `streams` stays intact for the damage that
  // follows.
  const AssetStore store = store_of_streams(streams);

  auto third = resolve_site_path(store, "/vellomiratheon/vellomiratheon-05/2872");
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(third->bytes, "third step");

  streams["/vellomiratheon/vellomiratheon-05/2872/index.html"] = std::string(1, '\xff');
  const AssetStore home_only = store_of_streams(streams);
  auto home = resolve_site_path(home_only, "/vellomiratheon/vellomiratheon-05/2872");
  ASSERT_TRUE(home.ok());
  EXPECT_EQ(home->bytes, kHome);

  // The whole stream is still there, with extra bytes after it. That must count as corrupt as
  // well, or the home page would still answer.
  streams["/index.html"] = streams["/index.html"] + "trailing";
  const AssetStore nothing = store_of_streams(streams);
  auto failed = resolve_site_path(nothing, "/vellomiratheon/vellomiratheon-05/2872");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "asset not found: vellomiratheon/vellomiratheon-05/2872");
}

}  // namespace
}  // namespace vellomira::site_store
