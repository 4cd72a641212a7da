#pragma once
// The update facility: a client asks the endpoints for a manifest, a pending update
// downloads, verifies and hands over the installer.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "updater/error.h"
#include "updater/http.h"
#include "updater/log.h"
#include "updater/manifest.h"
#include "updater/platform_services.h"
#include "updater/version.h"
#include "updater/settings.h"

namespace vellomira::updater {

inline constexpr const char* kNoEndpoints = "Updater does not have any endpoints set.";
inline constexpr const char* kNoReleaseJson = "Could not fetch a valid release JSON from the remote";
inline constexpr const char* kNoExtractPath = "Failed to determine updater package extract path.";
// A real manifest is a few hundred bytes; a larger answer is refused while it is read.
inline constexpr std::uint64_t kMaxManifestBytes = 256 << 10;
inline constexpr const char* kManifestTooLargeMessage = "Download refused: the update response is larger than 256 KiB";

using Bytes = std::vector<std::uint8_t>;
using ChunkCallback = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> total_length)>;
using FinishedCallback = std::function<void()>;
using VersionComparator = std::function<bool(const SemanticVersion& current, const UpdateManifest& manifest)>;

// The comparator pages ask for with `allowDowngrades`: any other version counts.
VersionComparator allow_downgrades_comparator();

// Settings of the requests and of the hand-off that a check passes on to its update.
struct TransferSettings {
  Headers headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  bool no_proxy = false;
  // Cancels the download (only the download: a check is bounded by its deadline).
  std::shared_ptr<const CancelToken> cancel;
};

struct PendingUpdate {
  std::string current_version;
  std::string version;  // normal semantic-version form
  std::optional<Timestamp> date;
  std::optional<std::string> body;
  std::string download_url;
  std::string signature;
  std::string target;
  nlohmann::json raw_json;

  // Carried over from the client; `transfer.timeout` starts unset for the download.
  TransferSettings transfer;
  UpdaterSettings settings;  // public key, install mode, installer arguments, flags
  std::vector<std::string> process_args;
  std::string app_name;
  std::function<void()> exit_hook;
  LogSink log;
  std::shared_ptr<PlatformServices> platform;

  // `date` as RFC 3339 text for a page (nothing when absent), or "Failed to format date".
  Expected<std::optional<std::string>> date_text() const;

  // Downloads the installer and verifies it against the public key before returning it.
  // Blocks the calling thread.
  Expected<Bytes> download(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const;
  // The same without blocking: the callbacks and `done` run on the HTTP I/O thread.
  using DownloadDone = std::function<void(Expected<Bytes>)>;
  void download_async(ChunkCallback on_chunk, FinishedCallback on_finished, DownloadDone done) const;

  // Writes the installer to a new temporary folder, runs the exit hook, asks the shell to
  // open it and ends the process with status 0. Returns only when the platform's exit
  // returns (a test double), or with a failure.
  Status install(std::span<const std::uint8_t> bytes) const;

  Status download_and_install(const ChunkCallback& on_chunk, const FinishedCallback& on_finished) const;

 private:
  // Starts the installer through `start`, then runs the exit hook and ends the process.
  Status hand_off_and_exit(PlatformServices& services, const std::function<Status()>& start) const;
};

struct CheckRun;

class UpdateClient {
 public:
  // Builds a client from the `updater` settings object and the application's identity.
  static Expected<UpdateClient> build(const nlohmann::json& updater_section, std::string app_name,
                                      std::string_view current_version, Expected<std::filesystem::path> executable_path,
                                      std::vector<std::string> process_args = {});
  static Expected<UpdateClient> build(UpdaterSettings settings, std::string app_name, std::string_view current_version,
                                      Expected<std::filesystem::path> executable_path,
                                      std::vector<std::string> process_args = {});

  UpdateClient& set_custom_target(std::string target);
  UpdateClient& set_version_comparator(VersionComparator comparator);
  UpdateClient& add_header(std::string name, std::string value);
  UpdateClient& set_timeout(std::chrono::milliseconds timeout);
  UpdateClient& set_proxy(std::string proxy_url);
  UpdateClient& set_no_proxy(bool no_proxy);
  UpdateClient& set_exit_hook(std::function<void()> hook);
  UpdateClient& set_log_sink(LogSink sink);
  UpdateClient& set_platform_services(std::shared_ptr<PlatformServices> platform);

  // Asks the endpoints in order; nothing when there is no newer release. Blocks.
  Expected<std::optional<PendingUpdate>> check() const;
  // The same without blocking: `done` runs on the HTTP I/O thread (or at once, for a
  // failure before any request) and must hand longer work to another thread.
  using CheckDone = std::function<void(Expected<std::optional<PendingUpdate>>)>;
  void check_async(CheckDone done) const;

  const UpdaterSettings& settings() const { return settings_; }
  const SemanticVersion& current_version() const { return current_version_; }
  const std::filesystem::path& extract_path() const { return extract_path_; }

 private:
  UpdateClient() = default;
  friend struct CheckRun;
  static void ask_next_endpoint(std::shared_ptr<CheckRun> run);
  static void take_endpoint_answer(std::shared_ptr<CheckRun> run, Expected<HttpResponse> response);
  Expected<std::optional<PendingUpdate>> conclude(UpdateManifest manifest, nlohmann::json raw_json,
                                                  const std::string& target) const;

  UpdaterSettings settings_;
  std::string app_name_;
  SemanticVersion current_version_;
  std::filesystem::path extract_path_;
  std::vector<std::string> process_args_;
  std::optional<std::string> custom_target_;
  VersionComparator comparator_;
  TransferSettings transfer_;
  std::function<void()> exit_hook_;
  LogSink log_;
  std::shared_ptr<PlatformServices> platform_;
};

}  // namespace vellomira::updater
