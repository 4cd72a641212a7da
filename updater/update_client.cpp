/*
 * Asks the configured endpoints in turn for an update manifest and turns a usable answer into a
 * PendingUpdate. build validates the settings and makes the client; check_async copies that client
 * into a shared CheckRun, and ask_next_endpoint and take_endpoint_answer then hand the run to each
 * other until one of them calls done. A failed request, an unsuccessful status or an unusable
 * manifest moves on to the next endpoint, while a 204 or a body that is not JSON ends the check.
 * conclude compares versions and picks the download for this platform.
 */
#include "updater/update_client.h"

#include "updater/request_setup.h"
#include "updater/platform_info.h"
#include "updater/url.h"
#include "common/json_nesting.h"
#include "common/replace_all.h"

namespace vellomira::updater {

constexpr int kMaxManifestNesting = 64;

namespace {

using nlohmann::json;

// Bytes below 0x20, 0x7F, "+" and bytes from 0x80 up become "%XX".
std::string encode_version(const std::string& text) {
  // The loop reads unsigned chars so that bytes from 0x80 up compare and index correctly. A
  // version such as "1.2.3+45" becomes "1.2.3%2B45"; a bare plus in a query string is often read
  // as a space.
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '+' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// Accepts a version that differs in either direction, build metadata included, so an older release
// is offered as well. Without a comparator, conclude asks for a newer version.
VersionComparator allow_downgrades_comparator() {
  return [](const SemanticVersion& current, const UpdateManifest& manifest) {
    return compare_including_build(manifest.version, current) != 0;
  };
}

Expected<UpdateClient> UpdateClient::build(const json& updater_section, std::string app_name,
                                           std::string_view current_version,
                                           Expected<std::filesystem::path> executable_path,
                                           std::vector<std::string> process_args) {
  auto settings = UpdaterSettings::from_json(updater_section);
  if (!settings) return settings.error();
  return build(std::move(*settings), std::move(app_name), current_version, std::move(executable_path),
               std::move(process_args));
}

Expected<UpdateClient> UpdateClient::build(UpdaterSettings settings, std::string app_name,
                                           std::string_view current_version,
                                           Expected<std::filesystem::path> executable_path,
                                           std::vector<std::string> process_args) {
  // All checks come before the client is made, so a client returned from here has at least one
  // endpoint and a parsed version. The executable path arrives as an Expected so that a caller can
  // pass a failed lookup straight in; its error is reported here.
  if (settings.endpoints.empty()) return make_error(ErrorKind::NoEndpoints, kNoEndpoints);
  auto version = parse_version(current_version);
  if (!version) return version.error();
  if (!executable_path) return executable_path.error();
  // A bare file name has no parent, and a root folder is its own parent; neither gives a folder to
  // work with.
  if (!executable_path->has_parent_path() || executable_path->parent_path() == *executable_path)
    return make_error(ErrorKind::ExtractPathUnknown, kNoExtractPath);

  UpdateClient client;
  client.settings_ = std::move(settings);
  client.app_name_ = std::move(app_name);
  client.current_version_ = std::move(*version);
  client.extract_path_ = executable_path->parent_path();
  client.process_args_ = std::move(process_args);
  return client;
}

// The setters return the client so that calls can be chained. A check copies the client when it
// starts, so later changes affect only later checks.
UpdateClient& UpdateClient::set_custom_target(std::string target) { custom_target_ = std::move(target); return *this; }
UpdateClient& UpdateClient::set_version_comparator(VersionComparator c) { comparator_ = std::move(c); return *this; }
UpdateClient& UpdateClient::add_header(std::string name, std::string value) {
  transfer_.headers.emplace_back(std::move(name), std::move(value));
  return *this;
}
UpdateClient& UpdateClient::set_timeout(std::chrono::milliseconds t) { transfer_.timeout = t; return *this; }
UpdateClient& UpdateClient::set_proxy(std::string proxy_url) { transfer_.proxy = std::move(proxy_url); return *this; }
UpdateClient& UpdateClient::set_no_proxy(bool no_proxy) { transfer_.no_proxy = no_proxy; return *this; }
UpdateClient& UpdateClient::set_exit_hook(std::function<void()> hook) { exit_hook_ = std::move(hook); return *this; }
UpdateClient& UpdateClient::set_log_sink(LogSink sink) { log_ = std::move(sink); return *this; }
UpdateClient& UpdateClient::set_platform_services(std::shared_ptr<PlatformServices> p) { platform_ = std::move(p); return *this; }

// One check in progress: the endpoints are asked one after another, each answer arriving
// on the HTTP I/O thread, which then asks the next one. No thread waits meanwhile.
struct CheckRun {
  // A copy, so the UpdateClient that started the check may be changed or destroyed while it runs.
  // The callbacks share ownership of the run, which keeps it alive until the last answer is
  // handled.
  UpdateClient client;
  std::string target;
  std::string version_text;
  Headers headers;
  // Index of the next endpoint to ask, advanced before the request is sent.
  std::size_t next = 0;
  // The latest failed request or unusable manifest, reported if no endpoint gives a result.
  std::optional<Error> last_error;
  UpdateClient::CheckDone done;
};

// Blocks until the asynchronous check reports. It must not be called on the HTTP I/O thread: the
// answers arrive there, so the wait would not end.
Expected<std::optional<PendingUpdate>> UpdateClient::check() const {
  std::promise<Expected<std::optional<PendingUpdate>>> promise;
  auto result = promise.get_future();
  check_async([&promise](Expected<std::optional<PendingUpdate>> outcome) { promise.set_value(std::move(outcome)); });
  return result.get();
}

// done can run on the calling thread before this returns, when the first URL or the HTTP options
// are refused; otherwise it runs where the answer arrives.
void UpdateClient::check_async(CheckDone done) const {
  auto run = std::make_shared<CheckRun>();
  run->client = *this;
  run->done = std::move(done);
  run->headers = transfer_.headers;
  // The JSON Accept header goes into the run's copy and not into transfer_, which is later handed
  // to the download with its own default for that header.
  if (!has_header(run->headers, "Accept")) run->headers.emplace_back("Accept", "application/json");
  run->target = custom_target_ ? *custom_target_ : std::string(kOsWord);
  run->version_text = encode_version(current_version_.to_string());
  ask_next_endpoint(std::move(run));
}

void UpdateClient::ask_next_endpoint(std::shared_ptr<CheckRun> run) {
  const UpdateClient& client = run->client;
  auto debug = [&](const std::string& line) { if (client.log_) client.log_(LogLevel::Debug, line); };
  if (run->next >= client.settings_.endpoints.size()) {
    // An unsuccessful status does not set last_error. If the first endpoint times out and the
    // second answers 500, the time-out is reported; if both answer 500, the result is
    // ReleaseNotFound.
    if (run->last_error) return run->done(*run->last_error);
    return run->done(make_error(ErrorKind::ReleaseNotFound, kNoReleaseJson));
  }
  std::string url_text = client.settings_.endpoints[run->next++];
  // Encoded forms first: a URL parser may already have escaped the braces.
  for (auto [from, to] : {std::pair<std::string_view, std::string_view>{"%7B%7Bcurrent_version%7D%7D", run->version_text},
                          {"%7B%7Btarget%7D%7D", run->target},
                          {"%7B%7Barch%7D%7D", kArchWord},
                          {"%7B%7Bbundle_type%7D%7D", kBundleType},
                          {"{{current_version}}", run->version_text},
                          {"{{target}}", run->target},
                          {"{{arch}}", kArchWord},
                          {"{{bundle_type}}", kBundleType}})
    replace_all(url_text, from, to);
  // The text is parsed again because the inserted values may have changed what is valid. A URL or
  // option that fails here ends the check instead of moving on to the next endpoint.
  auto url = parse_url(url_text);
  if (!url) return run->done(url.error());
  debug("checking for updates " + url->serialised);
  auto options = make_http_options(client.settings_, client.transfer_, TransferKind::Check, client.log_);
  if (!options) return run->done(options.error());
  http_get_async(url->serialised, run->headers, std::move(*options), {},
                 [run](Expected<HttpResponse> response) { take_endpoint_answer(run, std::move(response)); });
}

void UpdateClient::take_endpoint_answer(std::shared_ptr<CheckRun> run, Expected<HttpResponse> response) {
  const UpdateClient& client = run->client;
  auto debug = [&](const std::string& line) { if (client.log_) client.log_(LogLevel::Debug, line); };
  auto error = [&](const std::string& line) { if (client.log_) client.log_(LogLevel::Error, line); };
  if (!response) {
    error("failed to check for updates: " + response.error().message);
    run->last_error = response.error();
    return ask_next_endpoint(std::move(run));
  }
  const long status = response->head.status;
  // Tested before the success range, which includes 204: such an answer has no body to parse. The
  // empty optional means that there is no update.
  if (status == 204) {
    debug("update endpoint returned 204 No Content");
    return run->done(std::optional<PendingUpdate>{});
  }
  if (status < 200 || status > 299) {
    error("update endpoint did not respond with a successful status code");
    return ask_next_endpoint(std::move(run));
  }
  // A real manifest nests three levels; printing or copying a much deeper tree would
  // overflow the stack, so a hostile endpoint's is refused before it is built.
  if (!json_nesting_within(response->body, kMaxManifestNesting)) {
    return run->done(make_error(ErrorKind::Json, "the update response is nested more than " +
                                                     std::to_string(kMaxManifestNesting) + " levels deep"));
  }
  json document = json::parse(response->body, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    // Parsed again only for the parser's message, which the non-throwing form does not give.
    try {
      document = json::parse(response->body);
    } catch (const json::exception& e) {
      return run->done(make_error(ErrorKind::Json, e.what()));
    }
  }
  // The default handler throws on invalid UTF-8; replace writes a substitute character instead, so
  // logging cannot fail on it.
  debug("update response: " + document.dump(-1, ' ', false, json::error_handler_t::replace));
  auto parsed = UpdateManifest::from_json(document);
  if (!parsed) {
    error("failed to deserialize update response: " + parsed.error().message);
    run->last_error = parsed.error();
    return ask_next_endpoint(std::move(run));
  }
  debug("parsed release response " + parsed->describe());
  // The manifest has been read from the document by now, so the document itself can be moved into
  // the result as its raw JSON.
  run->done(client.conclude(std::move(*parsed), std::move(document), run->target));
}

Expected<std::optional<PendingUpdate>> UpdateClient::conclude(UpdateManifest manifest, json raw_json,
                                                              const std::string& target) const {
  // The two calls take their arguments in opposite order: a comparator gets the current version
  // first, is_newer the offered one.
  const bool wanted = comparator_ ? comparator_(current_version_, manifest) : is_newer(manifest.version, current_version_);

  auto entry = resolve_platform_entry(manifest, custom_target_, platform_candidates(kOsWord, kArchWord, kBundleType),
                                      log_);
  // The platform entry is resolved before the version decides, so a manifest with no entry for
  // this platform is an error even when its version is not wanted.
  if (!entry) return entry.error();
  if (!wanted) return std::optional<PendingUpdate>{};

  // Everything that the download and the installation need is copied in, so the PendingUpdate does
  // not depend on this client staying alive.
  PendingUpdate update;
  update.current_version = current_version_.to_string();
  update.version = manifest.version.to_string();
  update.date = manifest.pub_date;
  update.body = manifest.notes;
  update.download_url = entry->url;
  update.signature = entry->signature;
  update.target = target;
  update.raw_json = std::move(raw_json);
  update.transfer = transfer_;
  // The caller's time-out was meant for the short manifest request and could cut off a long
  // download, which still has its own limits.
  update.transfer.timeout.reset();
  update.settings = settings_;
  update.process_args = process_args_;
  update.app_name = app_name_;
  update.exit_hook = exit_hook_;
  update.log = log_;
  // May be null, in which case install creates the system's own services.
  update.platform = platform_;
  return std::optional<PendingUpdate>{std::move(update)};
}

}  // namespace vellomira::updater
