/*
 * Drives SiteRequestHandler with whole URLs and checks status, body and headers together. The
 * handler strips the configured origin, drops query and fragment, and passes the remaining path to
 * the resolver. A URL outside the origin is handled as an empty path and so gets the home page. A
 * resolved file yields 200, or 304 when If-None-Match names its ETag, and a failed resolution
 * yields 500. The stores are built in memory, so a test can remove or change a file and watch the
 * answer follow.
 */
#include "site_store/site_request_handler.h"

#include <gtest/gtest.h>

#include "tests/site_store/book_fixture.h"
#include "tests/site_store/fixture_store.h"

namespace vellomira::site_store {
namespace {

using namespace testing;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Has no trailing slash, so cases can append a path, a query or a port directly.
const std::string kOrigin = "http://vellomira.localhost";

struct UrlCase {
  // Used as the end of the test name: unique, with letters, digits and underscores only.
  const char* name;
  std::string url;
  std::string body;
  std::string content_type;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class SiteRequestHandlerUrls : public ::testing::TestWithParam<UrlCase> {};

// Compares the complete header list, order included, so an added, missing or moved header fails
// here.
TEST_P(SiteRequestHandlerUrls, AnswersWithTheFileAndExactlyTheConfiguredHeaders) {
  static const AssetStore store = store_of_files(book_files());
  const SiteRequestHandler handler(store, kOrigin);
  const UrlCase& c = GetParam();
  const SiteResponse response = handler.handle(c.url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  // The ETag is that of the file served, whichever step of the chain found it.
  std::string etag;
  // Looks the expected tag up by content, since the case does not name the key. Bodies stored
  // under two keys match twice, which does no harm because equal files carry equal tags.
  for (const auto& [key, bytes] : book_files()) {
    if (bytes == c.body) etag = std::string(store.etag(key).value());
  }
  // No Content-Security-Policy and nothing else: no policy is configured.
  EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", kOrigin},
                                       {"Content-Type", c.content_type},
                                       {"ETag", etag},
                                       {"Cache-Control", "max-age=31536000"}}));
}

// After the origin, the URL must end or continue with a delimiter such as "/" or "?". In kOrigin +
// ":8080/..." the next character is ":", so the URL belongs to another port and gets kHome. The
// path ends at the first "?" or "#", whichever comes first: "js.js#a?b" still names js.js, and a
// path inside a query is ignored.
INSTANTIATE_TEST_SUITE_P(
    Urls, SiteRequestHandlerUrls,
    ::testing::Values(
        UrlCase{"bare_origin", kOrigin, kHome, "text/html"},
        UrlCase{"origin_root", kOrigin + "/", kHome, "text/html"},
        UrlCase{"origin_double_slash", kOrigin + "//", kHome, "text/html"},
        UrlCase{"script_with_query_and_fragment", kOrigin + "/static/themes/o/js/js.js?v=3&x=/index.html#top",
                kSiteScript, "text/javascript"},
        UrlCase{"fragment_before_question_mark", kOrigin + "/static/themes/o/js/js.js#a?b", kSiteScript,
                "text/javascript"},
        UrlCase{"query_on_bare_origin", kOrigin + "?page=/static/themes/o/js/js.js", kHome, "text/html"},
        UrlCase{"volume_folder", kOrigin + "/vellomiratheon/vellomiratheon-01/", kVolume, "text/html"},
        UrlCase{"lesson_without_suffix", kOrigin + "/vellomiratheon/vellomiratheon-05/2872", kLesson, "text/html"},
        UrlCase{"svg", kOrigin + "/static/themes/o/logo.svg", kLogoSvg, "image/svg+xml"},
        UrlCase{"json", kOrigin + "/pagefind/pagefind-entry.json?ts=1", kEntryJson, "application/json"},
        UrlCase{"png", kOrigin + "/static/themes/o/logo.png", kPng, "image/png"},
        UrlCase{"other_host_gets_home", "http://elsewhere.localhost/static/themes/o/js/js.js", kHome, "text/html"},
        UrlCase{"https_scheme_gets_home", "https://vellomira.localhost/static/themes/o/js/js.js", kHome, "text/html"},
        // Found by fuzzing: the origin is a prefix of these, but they are other hosts or ports.
        UrlCase{"origin_as_host_prefix_gets_home", kOrigin + "static/themes/o/js/js.js", kHome, "text/html"},
        UrlCase{"other_port_gets_home", kOrigin + ":8080/static/themes/o/js/js.js", kHome, "text/html"},
        UrlCase{"userinfo_trick_gets_home", kOrigin + "@elsewhere.localhost/static/themes/o/js/js.js", kHome,
                "text/html"},
        UrlCase{"not_a_url_gets_home", "static/themes/o/js/js.js", kHome, "text/html"},
        UrlCase{"empty_url_gets_home", "", kHome, "text/html"}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// Without a home page the last fallback fails too, and the resolver's message becomes the body of
// a 500.
TEST(SiteRequestHandler, TableWithoutHomePageAnswers500) {
  auto files = book_files();
  files.erase("/index.html");
  const AssetStore store = store_of_files(files);
  const SiteRequestHandler handler(store, kOrigin);

  struct Case {
    std::string url, body;
  };
  // In the second case "?q=1" is cut off and the outer slashes go, leaving "no/such/page". The
  // third URL has another host, so its "/x" is dropped and the message names index.html, just as
  // for the bare origin.
  for (const Case& c : {Case{kOrigin, "asset not found: index.html"},
                        Case{kOrigin + "/no/such/page/?q=1", "asset not found: no/such/page"},
                        Case{"http://elsewhere.localhost/x", "asset not found: index.html"}}) {
    const SiteResponse response = handler.handle(c.url);
    EXPECT_EQ(response.status, 500) << c.url;
    EXPECT_EQ(response.body, c.body);
    // An error carries neither ETag nor Cache-Control, so it does not get the year-long lifetime
    // that files have.
    EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", kOrigin}, {"Content-Type", "text/plain"}}));
  }
  // What exists is still served.
  EXPECT_EQ(handler.handle(kOrigin + "/static/themes/o/js/js.js").status, 200);
}

TEST(SiteRequestHandler, HeaderLookupFindsExactNames) {
  const AssetStore store = store_of_files(book_files());
  const SiteResponse response = SiteRequestHandler(store, kOrigin).handle(kOrigin + "/");
  // The lookup returns a pointer that is null for an absent header, so this must stop the test
  // before the dereference below.
  ASSERT_NE(response.header("Content-Type"), nullptr);
  EXPECT_EQ(*response.header("Content-Type"), "text/html");
  EXPECT_EQ(response.header("Content-Security-Policy"), nullptr);
  // Names are compared with case, unlike header names in HTTP itself. Callers have to use the
  // spelling the handler wrote.
  EXPECT_EQ(response.header("content-type"), nullptr);
}

// A revalidation that names the file the URL resolves to is answered 304 with no body;
// anything else gets the whole file.
TEST(SiteRequestHandler, IfNoneMatchNamingTheResolvedFileAnswers304) {
  const AssetStore store = store_of_files(book_files());
  const SiteRequestHandler handler(store, kOrigin);
  const std::string script = std::string(store.etag("/static/themes/o/js/js.js").value());
  const std::string home = std::string(store.etag("/index.html").value());
  // The case that sends another file's tag means something only if the two tags differ.
  ASSERT_NE(script, home);

  struct Case {
    const char* name;
    std::string url, if_none_match;
    int status;
    // The tag the response must carry, for 304 as well as 200. It belongs to the file that was
    // resolved, not to the tag that was sent.
    std::string etag;
  };
  const std::string script_url = kOrigin + "/static/themes/o/js/js.js";
  // A list matches if one member does, "W/" is ignored in the comparison, and "*" matches whatever
  // file was resolved. The fallback case sends the home page's tag for an unknown path and gets
  // 304, since matching comes after resolution. The substr call removes both quotes, and a bare
  // tag like that must not match.
  for (const Case& c : {
           Case{"exact", script_url, script, 304, script},
           Case{"in_a_list", script_url, "\"old\", " + script + " ,\"other\"", 304, script},
           Case{"weak_form", script_url, "W/" + script, 304, script},
           Case{"star", script_url, "*", 304, script},
           Case{"fallback_to_home_page", kOrigin + "/no/such/page?x=1", home, 304, home},
           Case{"another_files_tag", script_url, home, 200, script},
           Case{"stale_tag", script_url, "\"0123\"", 200, script},
           Case{"tag_without_quotes", script_url, script.substr(1, script.size() - 2), 200, script},
           Case{"empty_header", script_url, "", 200, script},
       }) {
    const SiteResponse response = handler.handle(c.url, c.if_none_match);
    EXPECT_EQ(response.status, c.status) << c.name;
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(response.header("ETag"), nullptr) << c.name;
    EXPECT_EQ(*response.header("ETag"), c.etag) << c.name;
    EXPECT_EQ(*response.header("Cache-Control"), "max-age=31536000") << c.name;
    EXPECT_EQ(*response.header("Access-Control-Allow-Origin"), kOrigin) << c.name;
    if (c.status == 304) {
      EXPECT_EQ(response.body, "") << c.name;
      // A 304 has no body, so it must not announce a type, but it still carries the caching and
      // origin headers checked above.
      EXPECT_EQ(response.header("Content-Type"), nullptr) << c.name;
    } else {
      // The script is the right body for each 200 here, because those cases all request
      // script_url.
      EXPECT_EQ(response.body, kSiteScript) << c.name;
    }
  }
}

// "*" matches any file that was resolved, but here nothing is. The failure must win over the
// condition, or the client would be told that its copy is still valid.
TEST(SiteRequestHandler, IfNoneMatchWithoutAHomePageStillAnswers500) {
  auto files = book_files();
  files.erase("/index.html");
  const AssetStore store = store_of_files(files);
  const SiteRequestHandler handler(store, kOrigin);
  const SiteResponse response = handler.handle(kOrigin + "/no/such/page", "*");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.header("ETag"), nullptr);
  EXPECT_EQ(response.header("Cache-Control"), nullptr);
}

// After an update the same URL names a changed file: the old copy's tag no longer matches.
TEST(SiteRequestHandler, ATagFromAnotherTableWithTheFileChangedGetsTheNewFile) {
  auto files = book_files();
  // Built before the map is edited, so the two stores differ in exactly one file.
  const AssetStore before = store_of_files(files);
  files["/vellomiratheon/vellomiratheon-05/2872.html"] = "<!DOCTYPE html><p>changed</p>";
  const AssetStore after = store_of_files(files);
  // Requested without its suffix, so the tag has to follow the file found by the ".html" step, not
  // the literal path.
  const std::string url = kOrigin + "/vellomiratheon/vellomiratheon-05/2872";

  const SiteResponse old_copy = SiteRequestHandler(before, kOrigin).handle(url);
  // Sends the tag obtained from the old table to the new one, as a client with a cached copy would
  // after an update.
  const SiteResponse fresh = SiteRequestHandler(after, kOrigin).handle(url, *old_copy.header("ETag"));
  EXPECT_EQ(fresh.status, 200);
  EXPECT_EQ(fresh.body, "<!DOCTYPE html><p>changed</p>");
  // The release's fingerprint follows the files.
  EXPECT_NE(before.fingerprint(), after.fingerprint());
  // A second store built from the same files must give the same fingerprint, so it depends on
  // content and not on the particular store object.
  EXPECT_EQ(before.fingerprint(), store_of_files(book_files()).fingerprint());
  // Files that did not change keep their tag.
  const std::string script_url = kOrigin + "/static/themes/o/js/js.js";
  // The tag comes from the old table and the answer from the new one. A 304 shows that changing
  // one file leaves the tags of the others usable.
  EXPECT_EQ(SiteRequestHandler(after, kOrigin)
                .handle(script_url, *SiteRequestHandler(before, kOrigin).handle(script_url).header("ETag"))
                .status,
            304);
}

}  // namespace
}  // namespace vellomira::site_store
