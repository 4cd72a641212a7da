/*
 * Carries out an update that a check has found: it downloads the payload, verifies its signature,
 * and starts the installer before ending the process. download returns bytes only once they have
 * passed verification, and download_and_install hands them straight to install. install unpacks or
 * writes the payload into a fresh folder under the temporary folder, then builds the command line
 * for a setup program or an MSI package.
 */
#include <charconv>

#include "installer_internal.hpp"
#include "request_setup.hpp"
#include "vellomira/updater/installer.hpp"
#include "vellomira/updater/minisign.hpp"
#include "vellomira/updater/update_client.hpp"
#include "vellomira/updater/windows_command_line.hpp"

namespace vellomira::updater {
namespace {

// The whole text must be a decimal number that fits 64 bits. "12abc", "+5" and an overflowing
// value all count as an unknown length.
std::optional<std::uint64_t> parse_length(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

}  // namespace

// No date is a success holding an empty optional; an error means there is a date but it cannot be
// formatted.
Expected<std::optional<std::string>> PendingUpdate::date_text() const {
  if (!date) return std::optional<std::string>{};
  auto text = format_rfc3339(*date);
  if (!text) return text.error();
  return std::optional<std::string>{std::move(*text)};
}

Expected<Bytes> PendingUpdate::download(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const {
  Headers headers = transfer.headers;
  if (!has_header(headers, "Accept")) headers.emplace_back("Accept", "application/octet-stream");
  auto options = make_http_options(settings, transfer, log);
  if (!options) return options.error();

  Bytes buffer;
  std::optional<std::uint64_t> total;
  bool success = false;
  HttpBodyHandler handler;
  handler.on_head = [&](const HttpHead& head) {
    success = head.status >= 200 && head.status <= 299;
    total = parse_length(head.content_length);
    if (success && total) buffer.reserve(static_cast<std::size_t>(*total));
  };
  handler.on_chunk = [&](std::string_view chunk) {
    // on_head has set success from the status by now. The body of an error answer is therefore
    // neither reported as progress nor kept.
    if (!success) return;
    if (on_chunk) on_chunk(chunk.size(), total);
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
  };
  auto response = http_get(download_url, headers, *options, &handler);
  if (!response) return response.error();
  const long status = response->head.status;
  if (status < 200 || status > 299)
    return make_error(ErrorKind::DownloadStatus,
                      "`Download request failed with status: " + status_text(status, response->head.reason) + "`");
  // This marks the end of the transfer and runs before the signature check, so a caller must not
  // take it to mean that the payload is valid.
  if (on_finished) on_finished();

  if (auto verified = verify_minisign(buffer, signature, settings.pubkey); !verified) return verified.error();
  return buffer;
}

Status PendingUpdate::download_and_install(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const {
  auto bytes = download(on_chunk, on_finished);
  if (!bytes) return bytes.error();
  return install(*bytes);
}

// The signature is checked in download and not here, so the bytes must come from there.
Status PendingUpdate::install(std::span<const std::uint8_t> bytes) const {
  auto kind = detect_payload_kind(bytes);
  if (!kind) return kind.error();
  auto services = platform ? platform : make_system_platform_services();
  auto temp = services->temp_folder();
  if (!temp) return temp.error();
  auto folder = create_update_folder(*temp, app_name, version);
  if (!folder) return folder.error();

  FoundInstaller installer;
  if (*kind == PayloadKind::Zip) {
    if (auto ok = extract_zip(bytes, *folder); !ok) return ok;
    auto found = find_installer(*folder);
    if (!found) return found.error();
    installer = *found;
  } else {
    // The file name is built from the application name and version, for example
    // "reader-1.2.3-installer.msi".
    const char* ext = *kind == PayloadKind::Setup ? ".exe" : ".msi";
    installer = {*folder / (app_name + "-" + version + "-installer" + ext), *kind};
    if (auto ok = write_installer_file(installer.path, bytes); !ok) return ok;
  }

  std::filesystem::path program;
  std::vector<std::string> parameters;
  // This tests the installer's own kind, not the payload's: for a zip, it is the kind of what
  // find_installer found inside. A setup program is started directly, while an MSI package is
  // passed to msiexec as a parameter.
  if (installer.kind == PayloadKind::Setup) {
    program = installer.path;
    parameters = setup_parameters(settings.install_mode, process_args, settings.installer_args);
  } else {
    program = msiexec_program(services->environment_variable("SYSTEMROOT"));
    parameters = msi_parameters(settings.install_mode, installer.path.string(), process_args, settings.installer_args);
  }

  if (log) log(LogLevel::Debug, "running on_before_exit hook");
  // The hook runs before the installer is started and the process ends. The failures above return
  // first, so after one of them the hook has not run and the application carries on.
  if (exit_hook) exit_hook();
  services->shell_open(program, join_parameters(parameters));
  services->exit_process(0);
  return {};
}

}  // namespace vellomira::updater
