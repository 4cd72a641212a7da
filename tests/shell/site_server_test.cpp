// vellomira-site-server: first line names its loopback port; it serves the embedded site
// through that port as a proxy and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/shell/support/proxy_client.h"
#include "tests/support/child_process.h"

namespace {

TEST(SiteServer, AnnouncesItsPortServesTheSiteAndStopsOnSigterm) {
  using namespace vellomira::test_support;
  ChildProcess server({VELLOMIRA_SITE_SERVER}, ProcessOptions().errors(ErrorStream::inherit));

  const std::string first_line = server.read_line();
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first_line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << first_line;
  const std::string proxy = "http://127.0.0.1:" + match[1].str();
  // The second line: the offline voice's token for this run, which the browser tests hand
  // to their pages as the reader's window does.
  EXPECT_TRUE(std::regex_match(server.read_line(), std::regex("voice token [0-9a-f]{32}")));

  const auto home = get_through_proxy(proxy, "http://vellomira.localhost/");
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.header("content-type"), "text/html");
  EXPECT_NE(home.body.find("<html"), std::string::npos);

  server.send_signal(SIGTERM);
  const auto ended = server.wait();
  EXPECT_TRUE(ended.code.has_value()) << "ended by signal " << ended.signal << " instead of stopping";
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(server.read_to_end().out, "") << "nothing but the two announced lines on stdout";
}

}  // namespace
