// A page's call from arrival to its command: the bridge's message parsing, the permission
// check against the shipped grant table, and the real handlers of every command that needs
// no window system (app, path, event, resources, the updater plugin and the host's own
// commands, the word list's among them), reading whatever arguments the input holds. Nothing may throw out of the
// dispatcher, every rejection is a message string, and a caller off the app origin or
// outside `main` is refused (or told the name is unknown) before any handler runs.
//
// The update facility asks an endpoint on a closed loopback port, so a check fails at once
// and no traffic leaves the machine.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "config/app_config.h"
#include "host/permissions/permission_manifest.h"
#include "host/startup/command_handler.h"
#include "host/update/updater_plugin.h"
#include "shell/bridge/bridge_call.h"
#include "shell/bridge/command_dispatch.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/resource_table.h"
#include "shell/modules/platform_modules.h"
#include "updater/test_overrides.h"

using namespace vellomira;
using json = nlohmann::ordered_json;

namespace {

// The application as the handlers see it, without windows: none can be found or opened.
class WindowlessApplication final : public shell::ApplicationHandle {
 public:
  WindowlessApplication() {
    const config::AppConfig& config = config::app_config();
    context_.config = &config;
    context_.permissions = host::PermissionManifest::shipped();
    updater_ = std::make_shared<host::UpdaterPlugin>(host::UpdaterPluginOptions{});
  }
  shell::Window get_window(std::string_view) override { return nullptr; }
  Result<void> create_external_window(std::string, std::string) override {
    return Error{"a window labelled `external` already exists"};
  }
  std::shared_ptr<shell::Plugin> plugin(std::string_view name) const override {
    return name == "updater" ? updater_ : nullptr;
  }
  const shell::AppContext& context() const override { return context_; }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  shell::EventHub& events() override { return events_; }
  shell::ResourceTable& resources() override { return resources_; }
  void clean_up_before_exit() override {}

 private:
  shell::AppContext context_;
  std::shared_ptr<host::UpdaterPlugin> updater_;
  shell::EventHub events_;
  shell::ResourceTable resources_;
};

// Where a call may come from: the caller's address and its window.
struct Caller {
  const char* href;
  const char* window;
  bool may_be_granted;
};
constexpr Caller kCallers[] = {
    {"http://vellomira.localhost/vellomiratheon/index.html", "main", true},
    {"data:text/html,<iframe>", "main", false},
    {"https://www.orbelune.cn/", "main", false},
    {"http://vellomira.localhost.evil.test/", "main", false},
    {"https://example.test/page", "external", false},
    {"http://vellomira.localhost/", "external", false},
};

struct Reply {
  std::mutex mutex;
  std::condition_variable settled;
  bool done = false;
  bool ok = false;
  json value;
};

}  // namespace

// The word list's commands keep their file in the user's data folder: a scratch folder
// stands in for it, so fuzzing never touches a real list. The update facility's endpoint
// is set here, before any thread starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellomira-page-call-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string());
  }();
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  updater::set_test_overrides({.updater_section_json = json{{"endpoints", {"https://127.0.0.1:9/vellomiratheon_windows.json"}},
                                                            {"pubkey", "dW50cnVzdGVk"}}.dump()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto app = std::make_shared<WindowlessApplication>();
  static const shell::CommandHandler handler = host::command_handler();
  static const shell::PlatformModules modules = [] {
    shell::PlatformModules m;
    shell::add_app_module(m, "fuzz");
    shell::add_path_module(m);
    shell::add_event_module(m);
    shell::add_resources_module(m);
    return m;
  }();

  FuzzedDataProvider in(data, size);
  const Caller& caller = kCallers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kCallers) - 1)];
  const std::string call_text = in.ConsumeRemainingBytesAsString();
  const std::string message = json{{"call", call_text}, {"href", caller.href}}.dump(-1, ' ', false, json::error_handler_t::replace);

  auto parsed = shell::parse_bridge_message(message);
  if (!parsed) return 0;
  auto reply = std::make_shared<Reply>();
  shell::Invocation call;
  call.command = parsed->command;
  call.arguments = std::move(parsed->arguments);
  call.window_label = caller.window;
  call.webview_label = caller.window;
  call.origin = std::move(parsed->caller_url);
  call.reply = [reply](bool ok, json value) {
    std::lock_guard lock(reply->mutex);
    if (reply->done) return;
    reply->done = true;
    reply->ok = ok;
    reply->value = std::move(value);
    reply->settled.notify_all();
  };
  shell::dispatch_call(app, handler, modules, std::move(call));

  // A check against the closed port settles within milliseconds; waiting keeps the
  // calls of one input from piling up behind the next.
  std::unique_lock lock(reply->mutex);
  reply->settled.wait_for(lock, std::chrono::seconds(5), [&] { return reply->done; });
  if (!reply->done) return 0;
  if (!reply->ok && !reply->value.is_string()) std::abort();  // rejections are message strings
  // Off the app origin or outside `main`, nothing runs: a known command is refused, and
  // a name no table knows is not found.
  if (!caller.may_be_granted) {
    const std::string& text = reply->value.get_ref<const std::string&>();
    if (reply->ok || (!text.ends_with(" not allowed by ACL") && !text.ends_with(" not found"))) std::abort();
  }
  (void)shell::to_json_text(reply->value);
  return 0;
}
