/*
 * Answers the page's update operations. A check builds a fresh client, puts any update found into
 * the application's resource table and answers with its id and details. A download looks that id
 * up, works on a copy of the update, reports progress to the page's channel, and passes the
 * finished bytes to a runtime worker. From there the bytes are either stored under a second id,
 * which a later install call needs together with the first, or installed at once. Failures reach
 * the page as rejections of its call.
 */
#include "host/update/updater_plugin.h"

#include <atomic>

#include "host/runtime/task_runtime.h"
#include "shell/bridge/bridge_call.h"
#include "shell/bridge/resource_table.h"
#include "updater/test_overrides.h"

namespace vellomira::host {
namespace {

using json = nlohmann::ordered_json;
using updater::Bytes;
using updater::PendingUpdate;

// Sends the download's progress to the page's channel: Started, Progress per chunk, Finished.
struct ProgressChannel {
  shell::Window window;
  // Empty when the page gave no usable channel; `send` then drops its messages and the download
  // goes on unreported.
  std::optional<std::int64_t> channel;
  // Set by whichever of `chunk` and `finished` comes first; the atomic exchange lets just one of
  // them send Started.
  std::atomic<bool> started{false};

  void send(json message) const {
    if (window && channel) window->run_callback(*channel, std::move(message));
  }
  // `length` is the size of this chunk, not a running total. Chunks of 1000 and 500 bytes with a
  // total of 1500 give Started(1500), Progress(1000), Progress(500). An unknown total is sent as
  // null.
  void chunk(std::size_t length, std::optional<std::uint64_t> total) {
    if (!started.exchange(true)) send({{"event", "Started"}, {"data", {{"contentLength", total ? json(*total) : json()}}}});
    send({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
  }
  void finished() {
    // A download that reported no chunk has not sent Started yet, so it goes out here to keep the
    // order Started, then Finished.
    if (!started.exchange(true)) send({{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
    send({{"event", "Finished"}});
  }
};

// A page may give a request time-out of at most a day.
constexpr std::uint64_t kMaxTimeoutMs = 24ull * 60 * 60 * 1000;

// The per-call request settings a page may give, read as values: a wrong kind is a
// rejection naming the argument.
struct CallTransfer {
  std::vector<std::pair<std::string, std::string>> headers;
  // Empty means the page gave none, and the setting already in place stays.
  std::optional<std::chrono::milliseconds> timeout;
};

Result<CallTransfer> transfer_arguments(const shell::Invocation& call) {
  CallTransfer out;
  // A missing and a null `headers` both mean no extra headers.
  if (auto headers = call.arguments.find("headers"); headers != call.arguments.end() && !headers->is_null()) {
    // The message names the bare operation: "plugin:updater|check" gives "check". Without a '|',
    // `find` returns npos, npos + 1 wraps to 0, and the whole command is used.
    const std::string bad = shell::invalid_arguments_message(call.command.substr(call.command.find('|') + 1), "headers",
                                                             "expected a list of [name, value] strings");
    if (!headers->is_array()) return Error{bad};
    // One malformed pair refuses the whole call; the pairs read before it are dropped with `out`.
    for (const json& pair : *headers) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return Error{bad};
      out.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  auto timeout = shell::optional_unsigned_argument(call, "timeout", kMaxTimeoutMs);
  if (!timeout) return timeout.error();
  // Two layers: the outer result says whether the argument was valid, the inner optional whether
  // it was given.
  if (*timeout) out.timeout = std::chrono::milliseconds(**timeout);
  return out;
}

// An unreadable `onEvent` is treated like an absent one, so it costs the page its progress events
// but not the download.
std::optional<std::int64_t> channel_of(const shell::Invocation& call) {
  auto id = shell::channel_argument(call, "onEvent");
  return id ? std::optional<std::int64_t>(id.value()) : std::nullopt;
}

// Reads all the arguments before building the client, so a bad one is rejected before any request
// goes out.
void check(UpdaterPlugin& plugin, const shell::Application& app, const shell::Invocation& call) {
  auto transfer = transfer_arguments(call);
  if (!transfer) return call.reject(transfer.error().message);
  auto proxy = shell::optional_string_argument(call, "proxy");
  if (!proxy) return call.reject(proxy.error().message);
  auto target = shell::optional_string_argument(call, "target");
  if (!target) return call.reject(target.error().message);
  auto allow_downgrades = shell::optional_bool_argument(call, "allowDowngrades");
  if (!allow_downgrades) return call.reject(allow_downgrades.error().message);

  auto client = plugin.build_client(app);
  if (!client) return call.reject(client.error().message);
  for (auto& [name, value] : transfer->headers) client->add_header(std::move(name), std::move(value));
  if (transfer->timeout) client->set_timeout(*transfer->timeout);
  if (*proxy) client->set_proxy(**proxy);
  if (*target) client->set_custom_target(**target);
  // Absent and false both leave the client's own version comparison in place.
  if (allow_downgrades->value_or(false)) client->set_version_comparator(updater::allow_downgrades_comparator());
  // The callback holds its own copies of `app` and `call`, since it may run after this function
  // has returned.
  client->check_async([app, call](updater::Expected<std::optional<PendingUpdate>> found) {
    if (!found) return call.reject(found.error().message);
    // No update is a success answered with null, not a rejection.
    if (!*found) return call.resolve(nullptr);
    // Every download started from this update carries its token, and the page's hold on the
    // update is the one lasting reference: when the page closes the resource, the table lets
    // it go and the deleter cancels those downloads, closing their connections.
    auto cancel = std::make_shared<updater::CancelToken>();
    (*found)->transfer.cancel = cancel;
    std::shared_ptr<PendingUpdate> update(new PendingUpdate(std::move(**found)), [cancel](PendingUpdate* ended) {
      cancel->cancel();
      delete ended;
    });
    auto date = update->date_text();
    // Rejecting before the update enters the table leaves no resource behind that the page has no
    // id for.
    if (!date) return call.reject(date.error().message);
    // Absent values become null, so the keys are there in every answer. Dumping and parsing again
    // rebuilds the raw JSON in this file's ordered type.
    const json answer = {{"currentVersion", update->current_version},
                         {"version", update->version},
                         {"date", *date ? json(**date) : json()},
                         {"body", update->body ? json(*update->body) : json()},
                         {"rawJson", json::parse(update->raw_json.dump())}};
    // Adding the update makes the table its lasting owner. `rid` is set first because ordered JSON
    // keeps insertion order.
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
  // Works on a copy, so this call's headers and time-out do not stick to the stored update. The
  // copy carries the same cancel token but does not keep the stored object alive, so closing the
  // resource still cancels this download.
  auto update = std::make_shared<PendingUpdate>(*stored);
  auto transfer = transfer_arguments(call);
  if (!transfer) return call.reject(transfer.error().message);
  // Headers are added after those the update already has, while a time-out replaces the earlier
  // one.
  for (auto& header : transfer->headers) update->transfer.headers.push_back(std::move(header));
  if (transfer->timeout) update->transfer.timeout = *transfer->timeout;
  auto progress = std::make_shared<ProgressChannel>();
  progress->window = app->get_window(call.window_label);
  progress->channel = channel_of(call);
  update->download_async(
      [progress](std::size_t length, std::optional<std::uint64_t> total) { progress->chunk(length, total); },
      [progress] { progress->finished(); },
      [call, update, then = std::move(then)](updater::Expected<Bytes> bytes) {
        if (!bytes) return call.reject(bytes.error().message);
        // Moves the follow-up work, which may be a whole installation, off the download's
        // callback. The task is mutable so that the bytes can be moved on rather than copied.
        TaskRuntime::shared().spawn([update, then, bytes = std::move(*bytes)]() mutable { then(update, std::move(bytes)); });
      });
}

}  // namespace

updater::Expected<updater::UpdateClient> UpdaterPlugin::build_client(const shell::Application& app) const {
  const config::AppConfig& config = *app->context().config;
  const std::string section =
      updater::test_overrides().updater_section_json.value_or(std::string(config.updater.section_json));
  // With exceptions turned off, malformed text yields a discarded value that goes on to `build`
  // instead of throwing here.
  json parsed = json::parse(section, nullptr, false);
  auto client = updater::UpdateClient::build(parsed, std::string(config.product_name), std::string(config.version),
                                             updater::current_executable_path(), options_.process_args);
  if (!client) return client;
  client->set_exit_hook([app] { app->clean_up_before_exit(); });
  return client;
}

// True means the command was recognised, even if its call was rejected; false leaves the call
// unanswered.
bool UpdaterPlugin::invoke(const shell::Application& app, std::string_view command, shell::Invocation& call) {
  if (command == "check") {
    check(*this, app, call);
  } else if (command == "download") {
    // The bytes stay in memory under the returned id, which the page passes back as `bytesRid` to
    // install.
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
    // `reject` returns nothing, so the comma expression supplies the true that this function must
    // return.
    if (!update_rid) return call.reject(update_rid.error().message), true;
    auto bytes_rid = shell::integer_argument(call, "bytesRid");
    if (!bytes_rid) return call.reject(bytes_rid.error().message), true;
    auto update = app->resources().get<PendingUpdate>(update_rid.value());
    auto bytes = app->resources().get<Bytes>(bytes_rid.value());
    if (!update || !bytes) return call.reject("resource id is invalid"), true;
    // The captured pointers keep the update and its bytes alive even if the page closes either
    // resource before the worker gets to them.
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

// The cast also gives nullptr when the plugin under that name is of another class.
std::shared_ptr<UpdaterPlugin> updater_plugin(const shell::Application& app) {
  return std::dynamic_pointer_cast<UpdaterPlugin>(app->plugin("updater"));
}

}  // namespace vellomira::host
