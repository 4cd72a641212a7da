#include "host/update/updater_plugin.h"

#include <atomic>

#include "host/runtime/task_runtime.h"
#include "shell/bridge/bridge_call.h"
#include "shell/bridge/resource_table.h"

namespace vellomira::host {
namespace {

using json = nlohmann::ordered_json;
using updater::Bytes;
using updater::PendingUpdate;

// Sends the download's progress to the page's channel: Started, Progress per chunk, Finished.
struct ProgressChannel {
  shell::Window window;
  std::optional<std::int64_t> channel;
  std::atomic<bool> started{false};

  void send(json message) const {
    if (window && channel) window->run_callback(*channel, std::move(message));
  }
  void chunk(std::size_t length, std::optional<std::uint64_t> total) {
    if (!started.exchange(true)) send({{"event", "Started"}, {"data", {{"contentLength", total ? json(*total) : json()}}}});
    send({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
  }
  void finished() {
    if (!started.exchange(true)) send({{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
    send({{"event", "Finished"}});
  }
};

// The per-call request settings a page may give: headers and a time-out.
updater::Status apply_transfer(const shell::Invocation& call, updater::TransferSettings& transfer) {
  if (auto headers = call.arguments.find("headers"); headers != call.arguments.end() && !headers->is_null()) {
    if (!headers->is_array()) return updater::make_error(updater::ErrorKind::Http, "`headers` must be a list of [name, value]");
    for (const json& pair : *headers) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return updater::make_error(updater::ErrorKind::Http, "`headers` must be a list of [name, value]");
      transfer.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (auto timeout = call.arguments.find("timeout"); timeout != call.arguments.end() && !timeout->is_null()) {
    if (!timeout->is_number_unsigned()) return updater::make_error(updater::ErrorKind::Http, "`timeout` must be milliseconds");
    transfer.timeout = std::chrono::milliseconds(timeout->get<std::uint64_t>());
  }
  return {};
}

std::optional<std::int64_t> channel_of(const shell::Invocation& call) {
  auto id = shell::channel_argument(call, "onEvent");
  return id ? std::optional<std::int64_t>(id.value()) : std::nullopt;
}

void check(UpdaterPlugin& plugin, const shell::Application& app, const shell::Invocation& call) {
  auto client = plugin.build_client(app);
  if (!client) return call.reject(client.error().message);
  const json& args = call.arguments;
  if (auto headers = args.find("headers"); headers != args.end() && headers->is_array()) {
    for (const json& pair : *headers) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
        client->add_header(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (auto timeout = args.find("timeout"); timeout != args.end() && timeout->is_number_unsigned())
    client->set_timeout(std::chrono::milliseconds(timeout->get<std::uint64_t>()));
  if (auto proxy = args.find("proxy"); proxy != args.end() && proxy->is_string()) client->set_proxy(proxy->get<std::string>());
  if (auto target = args.find("target"); target != args.end() && target->is_string())
    client->set_custom_target(target->get<std::string>());
  if (args.value("allowDowngrades", false) == true) client->set_version_comparator(updater::allow_downgrades_comparator());
  client->check_async([app, call](updater::Expected<std::optional<PendingUpdate>> found) {
    if (!found) return call.reject(found.error().message);
    if (!*found) return call.resolve(nullptr);
    auto update = std::make_shared<PendingUpdate>(std::move(**found));
    auto date = update->date_text();
    if (!date) return call.reject(date.error().message);
    const json answer = {{"currentVersion", update->current_version},
                         {"version", update->version},
                         {"date", *date ? json(**date) : json()},
                         {"body", update->body ? json(*update->body) : json()},
                         {"rawJson", json::parse(update->raw_json.dump())}};
    json with_rid = {{"rid", app->resources().add(update)}};
    with_rid.update(answer);
    call.resolve(with_rid);
  });
}

// Download, then hand the verified bytes to `then` on a worker of the runtime.
void download_then(const shell::Application& app, const shell::Invocation& call,
                   std::function<void(std::shared_ptr<PendingUpdate>, Bytes)> then) {
  auto rid = shell::integer_argument(call, "rid");
  if (!rid) return call.reject(rid.error().message);
  auto stored = app->resources().get<PendingUpdate>(rid.value());
  if (!stored) return call.reject("resource id " + std::to_string(rid.value()) + " is invalid");
  auto update = std::make_shared<PendingUpdate>(*stored);
  if (auto ok = apply_transfer(call, update->transfer); !ok) return call.reject(ok.error().message);
  auto progress = std::make_shared<ProgressChannel>();
  progress->window = app->get_window(call.window_label);
  progress->channel = channel_of(call);
  update->download_async(
      [progress](std::size_t length, std::optional<std::uint64_t> total) { progress->chunk(length, total); },
      [progress] { progress->finished(); },
      [call, update, then = std::move(then)](updater::Expected<Bytes> bytes) {
        if (!bytes) return call.reject(bytes.error().message);
        TaskRuntime::shared().spawn([update, then, bytes = std::move(*bytes)]() mutable { then(update, std::move(bytes)); });
      });
}

}  // namespace

updater::Expected<updater::UpdateClient> UpdaterPlugin::build_client(const shell::Application& app) const {
  const config::AppConfig& config = *app->context().config;
  const std::string section = options_.section_json_for_tests.value_or(std::string(config.updater.section_json));
  json parsed = json::parse(section, nullptr, false);
  auto client = updater::UpdateClient::build(parsed, std::string(config.product_name), std::string(config.version),
                                             updater::current_executable_path(), options_.process_args);
  if (!client) return client;
  client->set_exit_hook([app] { app->clean_up_before_exit(); });
  if (options_.trust_anchors_for_tests) client->set_trust_anchors_for_tests(*options_.trust_anchors_for_tests);
  return client;
}

updater::HttpOptions UpdaterPlugin::default_http_options() const {
  updater::HttpOptions options;
  options.trust_anchors_for_tests = options_.trust_anchors_for_tests;
  return options;
}

bool UpdaterPlugin::invoke(const shell::Application& app, std::string_view command, shell::Invocation& call) {
  if (command == "check") {
    check(*this, app, call);
  } else if (command == "download") {
    download_then(app, call, [app, call](std::shared_ptr<PendingUpdate>, Bytes bytes) {
      call.resolve(app->resources().add(std::make_shared<Bytes>(std::move(bytes))));
    });
  } else if (command == "download_and_install") {
    download_then(app, call, [call](std::shared_ptr<PendingUpdate> update, Bytes bytes) {
      auto installed = update->install(bytes);  // ends the process when it succeeds
      if (!installed) return call.reject(installed.error().message);
      call.resolve(nullptr);
    });
  } else if (command == "install") {
    auto update_rid = shell::integer_argument(call, "updateRid");
    if (!update_rid) return call.reject(update_rid.error().message), true;
    auto bytes_rid = shell::integer_argument(call, "bytesRid");
    if (!bytes_rid) return call.reject(bytes_rid.error().message), true;
    auto update = app->resources().get<PendingUpdate>(update_rid.value());
    auto bytes = app->resources().get<Bytes>(bytes_rid.value());
    if (!update || !bytes) return call.reject("resource id is invalid"), true;
    TaskRuntime::shared().spawn([update, bytes, call] {
      auto installed = update->install(*bytes);
      if (!installed) return call.reject(installed.error().message);
      call.resolve(nullptr);
    });
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<UpdaterPlugin> updater_plugin(const shell::Application& app) {
  return std::dynamic_pointer_cast<UpdaterPlugin>(app->plugin("updater"));
}

}  // namespace vellomira::host
