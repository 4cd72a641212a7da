/*
 * Fetches an update over HTTP, verifies its signature and starts the matching installer before
 * ending the process. download_async() gathers the body in a shared DownloadRun and hands it out
 * only once verify_minisign() accepts it; download() is the blocking form. install() does not
 * verify again, so it expects bytes that a download returned. It tells the payload kind, puts the
 * files in a new temporary folder and leaves the start and exit to hand_off_and_exit().
 */
#include <algorithm>
#include <charconv>
#include <future>

#include "updater/installer_internal.h"
#include "updater/request_setup.h"
#include "updater/installer.h"
#include "updater/minisign.h"
#include "updater/update_client.h"
#include "updater/windows_command_line.h"

namespace vellomira::updater {
namespace {

// The whole text must be a decimal number that fits 64 bits: "1024" gives 1024, while "12a", "-1"
// or an overflowing value gives nothing. That is not an error; the total size is then merely
// unknown.
std::optional<std::uint64_t> parse_length(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

}  // namespace

// No date gives an empty optional, while a date that cannot be formatted gives an error.
Expected<std::optional<std::string>> PendingUpdate::date_text() const {
  if (!date) return std::optional<std::string>{};
  auto text = format_rfc3339(*date);
  if (!text) return text.error();
  return std::optional<std::string>{std::move(*text)};
}

namespace {

// One download in progress; its callbacks run on the HTTP I/O thread.
struct DownloadRun {
  Bytes buffer;
  std::optional<std::uint64_t> total;
  // False until a 2xx head arrives, so body data of other responses is not stored.
  bool success = false;
};

}  // namespace

// `done` also carries early failures: when the options cannot be built it runs on the calling
// thread, before this function returns. The handlers capture copies and the shared run, not
// `this`.
void PendingUpdate::download_async(ChunkCallback on_chunk, FinishedCallback on_finished, DownloadDone done) const {
  Headers headers = transfer.headers;
  // An Accept header set by the caller is kept.
  if (!has_header(headers, "Accept")) headers.emplace_back("Accept", "application/octet-stream");
  auto options = make_http_options(settings, transfer, TransferKind::Download, log);
  if (!options) return done(options.error());

  // Shared by the head, chunk and completion handlers, so it lives until the last of them is
  // released.
  auto run = std::make_shared<DownloadRun>();
  HttpBodyHandler handler;
  handler.on_head = [run](const HttpHead& head) {
    run->success = head.status >= 200 && head.status <= 299;
    run->total = parse_length(head.content_length);
    // The transfer layer refuses a declared length over its limit; the bound is kept here too.
    if (run->success && run->total) run->buffer.reserve(static_cast<std::size_t>(std::min(*run->total, kMaxBodyBytes)));
  };
  handler.on_chunk = [run, on_chunk](std::string_view chunk) {
    // The body of an error response is dropped without progress calls. Otherwise the callback gets
    // the size of this chunk, not a running sum: a 1024-byte body in two parts may report 600 and
    // then 424.
    if (!run->success) return;
    if (on_chunk) on_chunk(chunk.size(), run->total);
    run->buffer.insert(run->buffer.end(), chunk.begin(), chunk.end());
  };
  http_get_async(download_url, std::move(headers), std::move(*options), std::move(handler),
                 [run, on_finished, done, signature = signature, pubkey = settings.pubkey](Expected<HttpResponse> response) {
                   if (!response) return done(response.error());
                   const long status = response->head.status;
                   if (status < 200 || status > 299) {
                     return done(make_error(ErrorKind::DownloadStatus, "`Download request failed with status: " +
                                                                          status_text(status, response->head.reason) + "`"));
                   }
                   // Marks the end of a successful transfer, not acceptance: the signature is
                   // checked only afterwards, and `done` may still receive an error.
                   if (on_finished) on_finished();
                   if (auto verified = verify_minisign(run->buffer, signature, pubkey); !verified) {
                     return done(verified.error());
                   }
                   done(std::move(run->buffer));
                 });
}

// Blocks until `done` has run, which is why the promise can be captured by reference. Calling it
// from the HTTP I/O thread would deadlock, because that thread has to deliver the result.
Expected<Bytes> PendingUpdate::download(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const {
  std::promise<Expected<Bytes>> promise;
  auto result = promise.get_future();
  download_async(on_chunk, on_finished, [&promise](Expected<Bytes> bytes) { promise.set_value(std::move(bytes)); });
  return result.get();
}

Status PendingUpdate::download_and_install(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const {
  auto bytes = download(on_chunk, on_finished);
  if (!bytes) return bytes.error();
  return install(*bytes);
}

Status PendingUpdate::install(std::span<const std::uint8_t> bytes) const {
  auto kind = detect_payload_kind(bytes);
  if (!kind) return kind.error();
  // Injected services take precedence; the system's own are made only when none were set.
  auto services = platform ? platform : make_system_platform_services();
  auto temp = services->temp_folder();
  if (!temp) return temp.error();
  auto folder = create_update_folder(*temp, app_name, version);
  if (!folder) return folder.error();

  if (*kind == PayloadKind::DebianPackage) {
    // The desktop's package installer takes it from here.
    const std::filesystem::path package = *folder / (app_name + "-" + version + "-installer.deb");
    if (auto ok = write_installer_file(package, bytes); !ok) return ok;
    // Capturing by reference works because the hand-off calls the function before it returns.
    return hand_off_and_exit(*services, [&] { return services->open_document(package); });
  }

  FoundInstaller installer;
  if (*kind == PayloadKind::Zip) {
    if (auto ok = extract_zip(bytes, *folder); !ok) return ok;
    auto found = find_installer(*folder);
    if (!found) return found.error();
    // Replaces the ZIP kind with that of the file found inside, so the code below must test
    // installer.kind and not *kind.
    installer = *found;
  } else {
    // The name has to carry the extension of its kind: app "demo" at version "1.2.0" becomes
    // "demo-1.2.0-installer.exe" or "demo-1.2.0-installer.msi".
    const char* ext = *kind == PayloadKind::Setup ? ".exe" : ".msi";
    installer = {*folder / (app_name + "-" + version + "-installer" + ext), *kind};
    if (auto ok = write_installer_file(installer.path, bytes); !ok) return ok;
  }

  std::filesystem::path program;
  std::vector<std::string> parameters;
  // A setup program is started directly. A package is not executable, so msiexec is started and
  // the package path goes in among its parameters.
  if (installer.kind == PayloadKind::Setup) {
    program = installer.path;
    parameters = setup_parameters(settings.install_mode, process_args, settings.installer_args);
  } else {
    program = msiexec_program(services->environment_variable("SYSTEMROOT"));
    parameters = msi_parameters(settings.install_mode, installer.path.string(), process_args, settings.installer_args);
  }

  return hand_off_and_exit(*services, [&] { return services->shell_open(program, join_parameters(parameters)); });
}

Status PendingUpdate::hand_off_and_exit(PlatformServices& services, const std::function<Status()>& start) const {
  // The installer is started first: once the exit hook has closed the windows, the main
  // thread may leave main() and end the process at any moment.
  if (auto started = start(); !started) return started;
  // Reached only once the installer has started. After a failed start the hook has not run and the
  // process carries on, so the caller can report the error.
  if (log) log(LogLevel::Debug, "running on_before_exit hook");
  if (exit_hook) exit_hook();
  services.exit_process(0);
  return {};
}

}  // namespace vellomira::updater
