// The update commands and the `updater` plugin as pages reach them, against a real HTTPS
// server on 127.0.0.1 and without a window: the Desktop copy and the verified download
// refuse an installer that is not served over https (nothing reaches the Desktop), and a
// page that closes an update's resource cancels its download, whose connection closes.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "config/app_config.h"
#include "host/update/update_commands.h"
#include "host/update/updater_plugin.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/resource_table.h"
#include "tests/updater/endpoint_fixture.h"

namespace vellomira::host {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using updater::testing::json_route;

// Far beyond anything below takes: reaching it means a call was never answered.
constexpr auto kAnswerBound = 40s;

// The application as the commands see it, without windows.
class WindowlessApplication final : public shell::ApplicationHandle {
 public:
  WindowlessApplication() : updater_(std::make_shared<UpdaterPlugin>(UpdaterPluginOptions{})) {
    context_.config = &config::app_config();
  }
  shell::Window get_window(std::string_view) override { return nullptr; }
  Result<void> create_external_window(std::string, std::string) override { return Error{"no windows here"}; }
  std::shared_ptr<shell::Plugin> plugin(std::string_view name) const override {
    return name == "updater" ? updater_ : nullptr;
  }
  const shell::AppContext& context() const override { return context_; }
  std::vector<std::string> window_labels() const override { return {}; }
  shell::EventHub& events() override { return events_; }
  shell::ResourceTable& resources() override { return resources_; }
  void clean_up_before_exit() override {}

 private:
  shell::AppContext context_;
  std::shared_ptr<UpdaterPlugin> updater_;
  shell::EventHub events_;
  shell::ResourceTable resources_;
};

// A call from `main` whose answer the test waits for.
struct PageCall {
  shell::Invocation call;
  std::future<std::pair<bool, json>> answer;

  PageCall(std::string command, json arguments) {
    auto promise = std::make_shared<std::promise<std::pair<bool, json>>>();
    auto once = std::make_shared<std::once_flag>();
    answer = promise->get_future();
    call.command = std::move(command);
    call.arguments = std::move(arguments);
    call.window_label = "main";
    call.webview_label = "main";
    call.origin = "http://vellomira.localhost/";
    call.reply = [promise, once](bool ok, json value) {
      std::call_once(*once, [&] { promise->set_value({ok, std::move(value)}); });
    };
  }
  std::pair<bool, json> wait() {
    if (answer.wait_for(kAnswerBound) != std::future_status::ready) {
      ADD_FAILURE() << call.command << " was not answered";
      return {false, "not answered"};
    }
    return answer.get();
  }
};

class UpdateCommands : public updater::testing::EndpointTest {
 protected:
  static void SetUpTestSuite() {
    EndpointTest::SetUpTestSuite();
    // The Desktop of this test program is a folder of its own: GLib reads it once, from HOME.
    home_ = new updater::testing::TempDir();
    setenv("HOME", home_->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_->path() / "config").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    EndpointTest::TearDownTestSuite();
  }

  static fs::path desktop() { return home_->path() / "Desktop"; }
  static std::vector<fs::path> desktop_files() {
    std::vector<fs::path> files;
    if (fs::exists(desktop())) {
      for (const auto& entry : fs::directory_iterator(desktop())) files.push_back(entry.path());
    }
    return files;
  }

  void offer(const std::string& installer_url, json routes = json::object()) {
    routes["/m.json"] = json_route({{"version", "31.37.0"}, {"url", installer_url}, {"signature", "c2ln"}});
    server().set_routes(routes);
  }
  std::pair<bool, json> plugin_call(const std::string& command, json arguments) {
    PageCall page("plugin:updater|" + command, std::move(arguments));
    EXPECT_TRUE(app_->plugin("updater")->invoke(app_, command, page.call));
    return page.wait();
  }

  std::shared_ptr<WindowlessApplication> app_ = std::make_shared<WindowlessApplication>();

 private:
  // Set after the fixture's own overrides: the same test authority, and this test's endpoint.
  updater::ScopedTestOverrides endpoint_{updater::TestOverrides{
      .trust_anchors = ca(),
      .updater_section_json = json{{"endpoints", {server().url("/m.json")}}, {"pubkey", key().pubkey_base64()}}.dump()}};
  static updater::testing::TempDir* home_;
};
updater::testing::TempDir* UpdateCommands::home_ = nullptr;

TEST_F(UpdateCommands, AnInstallerNotServedOverHttpsIsRefusedOnBothPaths) {
  using Command = void (*)(const shell::Application&, const shell::Invocation&);
  const std::pair<const char*, Command> commands[] = {{"download_and_install_update", download_and_install_update},
                                                      {"do_install_update", do_install_update}};
  for (const InsecureInstaller& c : insecure_installers()) {
    for (const auto& [name, command] : commands) {
      SCOPED_TRACE(c.name + std::string(", ") + name);
      offer(c.url, c.routes);
      PageCall page(name, json::object());
      command(app_, page.call);
      EXPECT_EQ(page.wait(), std::make_pair(false, json(c.message)));
      EXPECT_EQ(desktop_files(), std::vector<fs::path>{});
    }
  }
}

TEST_F(UpdateCommands, ClosingTheUpdatesResourceCancelsItsDownload) {
  // Fast enough never to fall under the low-speed floor, and without end.
  offer(server().url("/drip"), {{"/drip", {{"status", 200}, {"drip", {{"bytes", 4096}, {"everyMs", 100}}}}}});
  auto [found, update] = plugin_call("check", json::object());
  ASSERT_TRUE(found) << update;
  ASSERT_TRUE(update["rid"].is_number_integer()) << update;
  const std::int64_t rid = update["rid"];

  PageCall download("plugin:updater|download", {{"rid", rid}});
  ASSERT_TRUE(app_->plugin("updater")->invoke(app_, "download", download.call));
  auto asked = [&] {
    for (const auto& request : server().requests()) {
      if (request["url"] == "/drip") return true;
    }
    return false;
  };
  for (int i = 0; i < 400 && !asked(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(asked());
  EXPECT_EQ(download.answer.wait_for(0s), std::future_status::timeout) << "the download ended by itself";

  // What "plugin:resources|close" does.
  ASSERT_TRUE(app_->resources().close(rid));
  EXPECT_EQ(download.wait(), std::make_pair(false, json(updater::kCancelledMessage)));
  for (int i = 0; i < 400 && server().closed_early().empty(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server().closed_early(), std::vector<std::string>{"/drip"});
}

}  // namespace
}  // namespace vellomira::host
