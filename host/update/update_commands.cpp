#include "host/update/update_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/runtime/task_runtime.h"
#include "host/update/dialog_scripts.h"
#include "host/update/updater_plugin.h"
#include "updater/http.h"
#include "updater/platform_services.h"

namespace vellomira::host {
namespace {

using json = nlohmann::ordered_json;
using updater::PendingUpdate;
using CheckOutcome = updater::Expected<std::optional<PendingUpdate>>;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kStartupDelay{2};
constexpr std::chrono::seconds kDesktopHeadLimit{30};
constexpr std::chrono::seconds kDesktopBodyLimit{30};

void log_line(const std::string& line) {
  std::fprintf(stderr, "[Updater] %s\n", line.c_str());
  std::fflush(stderr);
}

// Builds a client and checks; `then` runs on a worker of the runtime with the outcome,
// or the build failure comes back as an error.
void check_then(const shell::Application& app, std::function<void(CheckOutcome)> then) {
  auto plugin = updater_plugin(app);
  if (!plugin) return then(updater::make_error(updater::ErrorKind::Io, "the update facility is not registered"));
  auto client = plugin->build_client(app);
  if (!client) return then(client.error());
  client->check_async([then = std::move(then)](CheckOutcome outcome) {
    // Off the HTTP I/O thread at once: what follows may write files or wait on the UI.
    TaskRuntime::shared().spawn([then, outcome = std::move(outcome)]() mutable { then(std::move(outcome)); });
  });
}

// The Desktop download: written into a temporary file beside the target and renamed over
// it only when complete, so a failure never leaves half a file or spoils an earlier copy.
struct DesktopDownload {
  fs::path target;
  fs::path partial;
  int fd = -1;
  bool ok_status = false;
  std::string write_error;
  // Closes and removes the partial file.
  void discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!partial.empty()) {
      std::error_code ignored;
      fs::remove(partial, ignored);
    }
    partial.clear();
  }
  ~DesktopDownload() { discard(); }
};

void save_to_desktop(const shell::Application& app, const shell::Invocation& call, const PendingUpdate& update) {
  // Refused before the Desktop is even looked up: nothing reaches it.
  if (auto secure = updater::require_https(update.download_url); !secure) return call.reject(secure.error().message);
  auto services = updater::make_system_platform_services();
  auto desktop = services->desktop_folder();
  if (!desktop) {
    // A folder the system names but that could not be made is a file-system error naming it.
    return call.reject(desktop.error().kind == updater::ErrorKind::FolderUnknown ? std::string(kNoDesktop)
                                                                                   : desktop.error().message);
  }
  // File-system errors name the path, so the user can see which folder is at fault.
  auto file_error = [](const fs::path& path, int error) {
    return path.string() + ": " + std::error_code(error, std::generic_category()).message();
  };
  const std::string name = desktop_installer_name(update.version);

  auto download = std::make_shared<DesktopDownload>();
  download->target = *desktop / name;
  std::string pattern = (*desktop / ("." + name + ".partial-XXXXXX")).string();
  download->fd = ::mkstemp(pattern.data());
  if (download->fd < 0) return call.reject(file_error(*desktop, errno));
  download->partial = pattern;

  updater::HttpOptions options;  // a fresh client's defaults: no headers or user agent of ours
  // Its two limits bound the whole transfer (at most a minute); https only, redirects too.
  options.head_timeout = kDesktopHeadLimit;
  options.body_timeout = kDesktopBodyLimit;
  options.https_only = true;
  updater::HttpBodyHandler handler;
  handler.on_head = [download](const updater::HttpHead& head) {
    download->ok_status = head.status >= 200 && head.status <= 299;
  };
  handler.on_chunk = [download](std::string_view chunk) {
    if (!download->ok_status || !download->write_error.empty()) return;
    for (std::size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::write(download->fd, chunk.data() + done, chunk.size() - done);
      if (n < 0) {
        download->write_error = std::error_code(errno, std::generic_category()).message();
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  };
  updater::http_get_async(update.download_url, {}, options, std::move(handler),
                          [app, call, download, name](updater::Expected<updater::HttpResponse> response) {
    TaskRuntime::shared().spawn([app, call, download, name, response = std::move(response)] {
      // The partial file is gone before the page hears of a failure.
      auto fail = [&](const std::string& message) {
        download->discard();
        call.reject(message);
      };
      if (!response) return fail(response.error().message);
      if (!download->ok_status) {
        return fail("Download request failed with status: " +
                    updater::status_text(response->head.status, response->head.reason));
      }
      if (!download->write_error.empty()) return fail(download->write_error);
      if (::fsync(download->fd) != 0 || ::close(download->fd) != 0) {
        download->fd = -1;
        return fail(std::error_code(errno, std::generic_category()).message());
      }
      download->fd = -1;
      std::error_code error;
      fs::rename(download->partial, download->target, error);
      if (error) return fail(error.message());
      download->partial.clear();
      shell::Window main = app->get_window("main");
      if (!main) return call.reject(kNoWindow);
      (void)main->evaluate_script(install_prompt_script(name));  // a failure to queue is ignored
      call.resolve(nullptr);
    });
  });
}

}  // namespace

std::string desktop_installer_name(const std::string& version) {
#if defined(_WIN32)
  return "Marquellon_" + version + "_x64-setup.exe";
#else
  return "Marquellon_" + version + "_amd64.deb";
#endif
}

void check_for_update(const shell::Application& app, const shell::Invocation& call) {
  check_then(app, [call](CheckOutcome found) {
    if (!found) return call.reject(found.error().message);
    json status = json::object();  // keys in this order, always present (an ordered object)
    status["available"] = found->has_value();
    status["version"] = found->has_value() ? json((*found)->version) : json();
    status["body"] = found->has_value() && (*found)->body ? json(*(*found)->body) : json();
    call.resolve(status);
  });
}

void download_and_install_update(const shell::Application& app, const shell::Invocation& call) {
  check_then(app, [app, call](CheckOutcome found) {
    if (!found) return call.reject(found.error().message);
    if (!*found) return call.reject(kNoUpdate);
    save_to_desktop(app, call, **found);
  });
}

void do_install_update(const shell::Application& app, const shell::Invocation& call) {
  check_then(app, [call](CheckOutcome found) {
    if (!found) return call.reject(found.error().message);
    if (!*found) return call.reject(kNoUpdate);
    auto update = std::make_shared<PendingUpdate>(std::move(**found));
    update->download_async(nullptr, nullptr, [call, update](updater::Expected<updater::Bytes> bytes) {
      if (!bytes) return call.reject(bytes.error().message);
      TaskRuntime::shared().spawn([call, update, bytes = std::move(*bytes)] {
        auto installed = update->install(bytes);  // ends the process when it succeeds
        if (!installed) return call.reject(installed.error().message);
        call.resolve(nullptr);
      });
    });
  });
}

void startup_update_check(shell::Application app, shell::Window main_window) {
  log_line("Checking for updates...");
  TaskRuntime::shared().spawn_after(kStartupDelay, [app = std::move(app), main_window = std::move(main_window)] {
    auto plugin = updater_plugin(app);
    auto client = plugin ? plugin->build_client(app)
                         : updater::Expected<updater::UpdateClient>(
                               updater::make_error(updater::ErrorKind::Io, "the update facility is not registered"));
    if (!client) return log_line("Builder failed: " + client.error().message);
    client->check_async([main_window](CheckOutcome found) {
      if (!found) return log_line("Check failed: " + found.error().message);
      if (!*found) return log_line("No updates available");
      const PendingUpdate& update = **found;
      log_line("New version found: " + update.version);
      const std::string notes = update.body ? *update.body : std::string(kDefaultNotes);
      (void)main_window->evaluate_script(update_offer_script(update.version, notes));  // lost if `main` is gone
    });
  });
}

}  // namespace vellomira::host
