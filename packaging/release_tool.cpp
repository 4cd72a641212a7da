// vellomira-release-tool: what scripts/release.sh asks of the release it is making, answered
// by the release's own compiled-in settings and the reader's own update code, so a release
// is checked exactly as the installed readers will check it.
//
//   public-key                  the minisign public-key file compiled in (text)
//   version                     the version compiled in
//   platform                    the platform key this build's readers look up
//   endpoints                   the manifest addresses the readers ask, one a line
//   newer VERSION MANIFEST [--allow-downgrade]
//                               succeeds when the manifest can be merged into and VERSION is
//                               newer than its version (or --allow-downgrade is given)
//   write-manifest --version V --notes FILE --package FILE --signature FILE --out FILE
//                  [--previous MANIFEST]
//                               writes the endpoint manifest; with --previous, its other
//                               platforms (and any other keys) are kept
//   check MANIFEST PACKAGE      reads the manifest as the readers do and verifies the package
//                               against it; prints what a reader reads, as JSON
//
// Failures print one line to standard error and exit with 1; usage errors exit with 2.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "common/write_file.h"
#include "config/app_config.h"
#include "updater/manifest.h"
#include "updater/minisign.h"
#include "updater/platform_info.h"
#include "updater/rfc3339.h"
#include "updater/version.h"

namespace {

using namespace vellomira;
using nlohmann::json;

struct Failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

std::string read_text(const std::string& path, const std::string& what) {
  auto bytes = read_file(path);
  if (!bytes) fail(what + ": " + bytes.error().message);
  return std::move(bytes).value();
}

// Standard alphabet with padding, as the manifest's `signature` holds the signature file.
std::string encode_base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

json read_json(const std::string& path, const std::string& what) {
  const std::string text = read_text(path, what);
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) fail(what + " " + path + " is not a JSON object");
  return document;
}

// The key this build's readers find first: os-arch, with the package kind when one is recorded.
std::string platform_key() {
  return updater::platform_candidates(updater::kOsWord, updater::kArchWord, updater::kBundleType).front();
}

// Packages are fetched from the primary update host, next to the manifest.
std::string package_url(const std::string& package_path) {
  return "https://" + std::string(config::app_config().updater.primary_host) + "/" +
         std::filesystem::path(package_path).filename().string();
}

SemanticVersion version_of(const std::string& text, const std::string& what) {
  auto version = updater::parse_version(text);
  if (!version) fail(what + " \"" + text + "\" is not a semantic version: " + version.error().message);
  return std::move(version).value();
}

updater::UpdateManifest read_manifest(const json& document, const std::string& path) {
  auto manifest = updater::UpdateManifest::from_json(document);
  if (!manifest) fail("the readers cannot read " + path + ": " + manifest.error().message);
  return std::move(manifest).value();
}

std::string now_rfc3339() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  updater::Timestamp t;
  t.year = utc.tm_year + 1900;
  t.month = utc.tm_mon + 1;
  t.day = utc.tm_mday;
  t.hour = utc.tm_hour;
  t.minute = utc.tm_min;
  t.second = utc.tm_sec;
  auto text = updater::format_rfc3339(t);
  if (!text) fail(text.error().message);
  return *text;
}

// --name value pairs after the subcommand.
std::map<std::string, std::string> options(int argc, char** argv, int from, const std::vector<std::string>& required) {
  std::map<std::string, std::string> found;
  for (int i = from; i < argc; i += 2) {
    if (i + 1 >= argc) fail(std::string("missing value after ") + argv[i]);
    found[argv[i]] = argv[i + 1];
  }
  for (const std::string& name : required) {
    if (!found.count(name)) fail("missing " + name);
  }
  return found;
}

// The manifest now served, read as the readers read it; a new release is merged into it,
// so it must hold a `platforms` object.
json read_previous(const std::string& path) {
  json document = read_json(path, "the previous manifest");
  read_manifest(document, path);
  if (!document.contains("platforms") || !document.at("platforms").is_object()) {
    fail("the previous manifest " + path +
         " has no `platforms` object; its single `url` would stand for every platform, so it cannot be merged");
  }
  return document;
}

int newer(const std::string& version_text, const std::string& manifest_path, bool allow_downgrade) {
  const SemanticVersion version = version_of(version_text, "the version");
  const updater::UpdateManifest previous = read_manifest(read_previous(manifest_path), manifest_path);
  if (!allow_downgrade && !updater::is_newer(version, previous.version)) {
    fail(version.to_string() + " is not newer than " + previous.version.to_string() + ", the version " +
         manifest_path + " offers: readers would not take it (--allow-downgrade makes it anyway)");
  }
  return 0;
}

int write_manifest(const std::map<std::string, std::string>& o) {
  const SemanticVersion version = version_of(o.at("--version"), "the version");
  // Keys keep their order: a merged manifest reads like the one it came from.
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  if (o.count("--previous")) {
    read_previous(o.at("--previous"));
    document = nlohmann::ordered_json::parse(read_text(o.at("--previous"), "the previous manifest"));
    document.erase("name");  // `version` below is the one readers take
  }
  document["version"] = version.to_string();
  document["notes"] = read_text(o.at("--notes"), "the notes file");
  document["pub_date"] = now_rfc3339();
  const std::string signature_text = read_text(o.at("--signature"), "the signature");
  document["platforms"][platform_key()] = {
      {"url", package_url(o.at("--package"))},
      {"signature", encode_base64(signature_text)},
  };
  auto written = write_file_if_changed(o.at("--out"), document.dump(2) + "\n");
  if (!written) fail("cannot write " + o.at("--out") + ": " + written.error().message);
  return 0;
}

int check(const std::string& manifest_path, const std::string& package_path) {
  const json document = read_json(manifest_path, "the manifest");
  const updater::UpdateManifest manifest = read_manifest(document, manifest_path);
  const config::AppConfig& config = config::app_config();
  const SemanticVersion built = version_of(std::string(config.version), "the compiled-in version");
  if (compare_including_build(manifest.version, built) != 0) {
    fail("the manifest offers " + manifest.version.to_string() + " but the package is " + built.to_string());
  }
  if (!manifest.notes) fail("the manifest has no notes");
  if (!manifest.pub_date) fail("the manifest has no pub_date");
  const auto candidates = updater::platform_candidates(updater::kOsWord, updater::kArchWord, updater::kBundleType);
  auto entry = updater::resolve_platform_entry(manifest, std::nullopt, candidates, [](updater::LogLevel, const std::string&) {});
  if (!entry) fail("the readers find no package in " + manifest_path + ": " + entry.error().message);
  if (entry->url != package_url(package_path)) {
    fail("the manifest points the readers to " + entry->url + ", not to " + package_url(package_path));
  }
  const std::string bytes = read_text(package_path, "the package");
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const updater::Status verified = updater::verify_minisign(data, entry->signature, config.updater.pubkey);
  if (!verified) fail("the readers would refuse the package: " + verified.error().message);
  auto date = updater::format_rfc3339(*manifest.pub_date);
  if (!date) fail(date.error().message);
  const json read = {
      {"version", manifest.version.to_string()},
      {"notes", *manifest.notes},
      {"pub_date", *date},
      {"platform", candidates.front()},
      {"url", entry->url},
      {"signature", entry->signature},
  };
  std::cout << read.dump() << "\n";
  return 0;
}

int usage() {
  std::cerr << "usage: vellomira-release-tool public-key | version | platform | endpoints | newer VERSION MANIFEST [--allow-downgrade]\n"
               "       | write-manifest --version V --notes FILE --package FILE --signature FILE --out FILE"
               " [--previous MANIFEST]\n"
               "       | check MANIFEST PACKAGE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    if (command == "public-key" && argc == 2) {
      auto text = updater::decode_base64(config::app_config().updater.pubkey);
      if (!text) fail("the compiled-in public key is not Base64: " + text.error().message);
      std::cout << *text;
      return 0;
    }
    if (command == "version" && argc == 2) {
      std::cout << config::app_config().version << "\n";
      return 0;
    }
    if (command == "endpoints" && argc == 2) {
      for (std::string_view endpoint : config::app_config().updater.endpoints) std::cout << endpoint << "\n";
      return 0;
    }
    if (command == "platform" && argc == 2) {
      std::cout << platform_key() << "\n";
      return 0;
    }
    if (command == "newer" && argc == 4) return newer(argv[2], argv[3], false);
    if (command == "newer" && argc == 5 && std::string(argv[4]) == "--allow-downgrade") return newer(argv[2], argv[3], true);
    if (command == "write-manifest") {
      return write_manifest(options(argc, argv, 2, {"--version", "--notes", "--package", "--signature", "--out"}));
    }
    if (command == "check" && argc == 4) return check(argv[2], argv[3]);
  } catch (const Failure& failure) {
    std::cerr << failure.message << "\n";
    return 1;
  }
  return usage();
}
