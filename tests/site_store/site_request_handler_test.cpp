#include "site_store/site_request_handler.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "fixture_store.h"

namespace vellomira::site_store {
namespace {

using namespace testing;
using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string kOrigin = "http://vellomira.localhost";

struct UrlCase {
  const char* name;
  std::string url;
  std::string body;
  std::string content_type;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class SiteRequestHandlerUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SiteRequestHandlerUrls, AnswersWithTheFileAndExactlyTheConfiguredHeaders) {
  static const AssetStore store = store_of_files(book_files());
  const SiteRequestHandler handler(store, kOrigin);
  const UrlCase& c = GetParam();
  const SiteResponse response = handler.handle(c.url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  // No Content-Security-Policy and nothing else: no policy is configured.
  EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", kOrigin}, {"Content-Type", c.content_type}}));
}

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

TEST(SiteRequestHandler, TableWithoutHomePageAnswers500) {
  auto files = book_files();
  files.erase("/index.html");
  const AssetStore store = store_of_files(files);
  const SiteRequestHandler handler(store, kOrigin);

  struct Case {
    std::string url, body;
  };
  for (const Case& c : {Case{kOrigin, "asset not found: index.html"},
                        Case{kOrigin + "/no/such/page/?q=1", "asset not found: no/such/page"},
                        Case{"http://elsewhere.localhost/x", "asset not found: index.html"}}) {
    const SiteResponse response = handler.handle(c.url);
    EXPECT_EQ(response.status, 500) << c.url;
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", kOrigin}, {"Content-Type", "text/plain"}}));
  }
  // What exists is still served.
  EXPECT_EQ(handler.handle(kOrigin + "/static/themes/o/js/js.js").status, 200);
}

TEST(SiteRequestHandler, HeaderLookupFindsExactNames) {
  const AssetStore store = store_of_files(book_files());
  const SiteResponse response = SiteRequestHandler(store, kOrigin).handle(kOrigin + "/");
  ASSERT_NE(response.header("Content-Type"), nullptr);
  EXPECT_EQ(*response.header("Content-Type"), "text/html");
  EXPECT_EQ(response.header("Content-Security-Policy"), nullptr);
  EXPECT_EQ(response.header("content-type"), nullptr);
}

}  // namespace
}  // namespace vellomira::site_store
