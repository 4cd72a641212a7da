// vellomira-site-server: first line names its loopback port; it serves the embedded site
// through that port as a proxy, refuses other hosts, and ends cleanly on SIGTERM.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/support/child_process.h"

namespace {

struct Answer {
  long status = 0;
  std::string type;
  std::string body;
};

Answer get(const std::string& url, const std::string& proxy) {
  Answer answer;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  char* type = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
  answer.type = type ? type : "";
  curl_easy_cleanup(curl);
  return answer;
}

TEST(SiteServer, AnnouncesItsPortServesTheSiteAndStopsOnSigterm) {
  using namespace vellomira::test_support;
  ChildProcess server({VELLOMIRA_SITE_SERVER}, ProcessOptions().errors(ErrorStream::inherit));

  const std::string first_line = server.read_line();
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first_line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << first_line;
  const std::string proxy = "http://127.0.0.1:" + match[1].str();

  const Answer home = get("http://vellomira.localhost/", proxy);
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.type, "text/html");
  EXPECT_NE(home.body.find("<html"), std::string::npos);
  EXPECT_EQ(get("http://example.com/", proxy).status, 403);

  server.send_signal(SIGTERM);
  const auto ended = server.wait();
  EXPECT_TRUE(ended.code.has_value()) << "ended by signal " << ended.signal << " instead of stopping";
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(server.read_to_end().out, "") << "nothing but the first line on stdout";
}

}  // namespace
