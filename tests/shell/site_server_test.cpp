// vellomira-site-server: first line names its loopback port; it serves the embedded site
// through that port as a proxy and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "tests/shell/support/proxy_client.h"

extern char** environ;

namespace {

TEST(SiteServer, AnnouncesItsPortServesTheSiteAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = VELLOMIRA_SITE_SERVER;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string first_line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') first_line += c;
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first_line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << first_line;
  const std::string proxy = "http://127.0.0.1:" + match[1].str();

  const auto home = vellomira::testing::get_through_proxy(proxy, "http://vellomira.localhost/");
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.header("content-type"), "text/html");
  EXPECT_NE(home.body.find("<html"), std::string::npos);

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal instead of stopping";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string rest;
  while (read(out[0], &c, 1) == 1) rest += c;
  EXPECT_EQ(rest, "") << "nothing but the first line on stdout";
  close(out[0]);
}

}  // namespace
