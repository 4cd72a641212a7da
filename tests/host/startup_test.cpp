// Start-up: the context function's checks, and the fatal exits of a broken start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config.h"
#include "host/startup/app_context_factory.h"
#include "site_store/embedded_site.h"
#include "tests/support/child_process.h"

namespace vellomira::host {
namespace {

TEST(AppContextFactory, BuildsTheShippedContext) {
  ContextResult result = make_shipped_app_context();
  ASSERT_TRUE(result) << result.error().message;
  const shell::AppContext& context = result.value();
  // Compared by address: the context has to point at the shared configuration and asset store, and
  // a copy with equal contents would fail.
  EXPECT_EQ(context.config, &config::app_config());
  EXPECT_EQ(context.version.to_string(), "31.36.0");
  EXPECT_EQ(context.assets, &site_store::embedded_asset_store());
  EXPECT_TRUE(context.assets->get("/index.html").has_value());
  ASSERT_NE(context.permissions, nullptr);
  // The compiled grant table: the app's pages in `main` may query, not change, the window.
  EXPECT_EQ(context.permissions->check("plugin:window|title", "main", "main", true, "http://vellomira.localhost/"),
            shell::CommandAccess::platform);
  EXPECT_EQ(context.permissions->check("plugin:window|set_title", "main", "main", true, "http://vellomira.localhost/"),
            shell::CommandAccess::refused);
}

TEST(AppContextFactory, RejectsValuesThatDoNotParse) {
  // `spoil` is a plain function pointer, so the lambdas in the table cannot capture anything; each
  // gets the configuration to damage as its argument.
  struct Case {
    const char* what;
    void (*spoil)(config::AppConfig&);
    const char* message_part;
  };
  const Case cases[] = {
      {"version", [](config::AppConfig& c) { c.version = "31.36"; }, "version does not parse"},
      {"pre-release version", [](config::AppConfig& c) { c.version = "31.36.0-01"; }, "version does not parse"},
      {"dev server", [](config::AppConfig& c) { c.build.dev_server_url = "http://[::1"; }, "development address"},
      {"no main window", [](config::AppConfig& c) { c.windows = {}; }, "no window labelled `main`"},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps one case's damage out of the next, so an error can only come
    // from the field just spoiled.
    config::AppConfig broken = config::app_config();
    c.spoil(broken);
    ContextResult result = make_app_context(broken, site_store::embedded_asset_store());
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error().message.find(c.message_part), std::string::npos)
        << c.what << ": " << result.error().message;
  }
}

TEST(AppContextFactory, VersionErrorNamesTheConfiguredText) {
  // Covers too few and too many parts, a prefix letter, leading zeros, empty parts, surrounding
  // spaces, and a major number of twenty digits, which does not fit in 64 bits.
  for (const char* bad : {"", "31", "31.36", "31.36.0.0", "v31.36.0", "31.036.0", "31.36.x", "31..0", "1.0.0-",
                          "1.0.0-01", "1.0.0+", "1.0.0-a..b", " 1.0.0", "1.0.0 ", "99999999999999999999.0.0"}) {
    config::AppConfig broken = config::app_config();
    broken.version = bad;
    ContextResult result = make_app_context(broken, site_store::embedded_asset_store());
    ASSERT_FALSE(result) << '"' << bad << '"';
    // The quotes and the trailing colon belong to the match, so even the empty version has to show
    // up, as `invalid semantic version "": `.
    EXPECT_NE(result.error().message.find("invalid semantic version \"" + std::string(bad) + "\": "),
              std::string::npos)
        << result.error().message;
  }
}

// Built by position in run_probe: status, err, out. Swapping the two strings would still compile.
// A probe that ends without an exit code keeps -1, which can't pass for the expected 101.
struct Outcome {
  int status = -1;
  std::string err;
  std::string out;
};

// Runs the probe without a display, so that reaching the window shell would show.
Outcome run_probe(const std::string& mode) {
  using namespace test_support;
  const FinishedProcess probe = run_process(
      {VELLOMIRA_STARTUP_PROBE, mode}, ProcessOptions().without_environment({"DISPLAY", "WAYLAND_DISPLAY"}));
  return {probe.status.code.value_or(-1), probe.output.err, probe.output.out};
}

// Each mode needs a process of its own, because the fatal exit would end the test program and the
// address-space cap of `no-thread` would stay on it.
TEST(StartupFailure, EndsWith101AndOneLineBeforeAnyWindow) {
  struct Case {
    const char* mode;
    const char* message_part;
  };
  // The first two modes fail inside the context function, so its error follows a common prefix;
  // the third fails at creating the thread.
  const Case cases[] = {
      {"failing-context", "creating the generated context failed: injected failure"},
      {"bad-version", "creating the generated context failed: the configured version does not parse"},
      {"no-thread", "unable to create thread with 8MiB stack"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_probe(c.mode);
    EXPECT_EQ(outcome.status, 101) << c.mode << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.message_part), std::string::npos) << c.mode << ": " << outcome.err;
    // Exactly one line, and nothing of the window shell (which would complain of the display).
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.mode << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find("display"), std::string::npos) << c.mode;
    EXPECT_EQ(outcome.out, "") << c.mode;
  }
}

}  // namespace
}  // namespace vellomira::host
