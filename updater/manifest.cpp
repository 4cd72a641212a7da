/*
 * Turns the JSON answer of an update endpoint into a checked UpdateManifest and picks the url and
 * signature for this build. from_json() stops at the first field that is wrong, so a manifest it
 * returns has a parsed version and either a platform map or one flat entry. platform_candidates()
 * lists keys from most to least specific, and resolve_platform_entry() tries them in that order
 * through entry_for(). A flat manifest answers any key, so there the first candidate wins.
 */
#include "updater/manifest.h"

#include "updater/url.h"

#include "common/utf8.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;

Error manifest_error(std::string text) { return make_error(ErrorKind::Manifest, std::move(text)); }

// The result has two layers, and callers test them in turn: a failed Expected means the key holds
// a non-string, an empty optional means the key is missing or null. An empty string counts as
// present.
Expected<std::optional<std::string>> optional_string(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return manifest_error(std::string("invalid type for `") + key + "`: expected a string");
  return std::optional<std::string>{it->get<std::string>()};
}

// Returns the parser's serialised form, not the text as received, so the stored url can differ in
// spelling from the manifest's.
Expected<std::string> read_url(const std::string& text) {
  auto url = parse_url(text);
  if (!url) return url.error();
  // The URL parser percent-decodes the host, so "%ff" becomes a raw byte no JSON text can hold.
  if (!is_valid_utf8(url->serialised)) return manifest_error("invalid value for `url`: not valid UTF-8 once decoded");
  return url->serialised;
}

// Both fields must be present before the url is parsed, so a missing signature is reported ahead
// of a malformed url. The signature text is stored as it stands; no base64 decoding happens here.
Expected<PlatformEntry> read_entry(const std::string& key, const json& value) {
  if (!value.is_object()) return manifest_error("invalid type for platform `" + key + "`: expected an object");
  auto url = optional_string(value, "url");
  if (!url) return url.error();
  if (!*url) return manifest_error("missing field `url`");
  auto signature = optional_string(value, "signature");
  if (!signature) return signature.error();
  if (!*signature) return manifest_error("missing field `signature`");
  auto parsed = read_url(**url);
  if (!parsed) return parsed.error();
  return PlatformEntry{*parsed, **signature};
}

}  // namespace

Expected<UpdateManifest> UpdateManifest::from_json(const json& document) {
  if (!document.is_object()) return manifest_error("invalid type: expected an update manifest object");
  UpdateManifest m;

  auto version = optional_string(document, "version");
  if (!version) return version.error();
  // "name" is read only when "version" is missing or null. A "version" of the wrong type has
  // already failed above, and an empty one goes on to parse_version() without this fallback.
  if (!*version) {
    version = optional_string(document, "name");
    if (!version) return version.error();
  }
  if (!*version) return manifest_error("missing field `version`");
  // A view into the string held by `version`, which must stay alive and unchanged until parsing is
  // done. "vv1.2.0" is cut to "1.2.0"; a capital "V" is left in place.
  std::string_view text = **version;
  while (text.starts_with('v')) text.remove_prefix(1);
  auto parsed_version = parse_version(text);
  if (!parsed_version) return parsed_version.error();
  m.version = std::move(*parsed_version);

  auto notes = optional_string(document, "notes");
  if (!notes) return notes.error();
  m.notes = std::move(*notes);

  auto pub_date = optional_string(document, "pub_date");
  if (!pub_date) return pub_date.error();
  if (*pub_date) {
    auto t = parse_rfc3339(**pub_date);
    // Rewrapped so that the message names the field; errors from parse_version() and parse_url()
    // are passed on as they come.
    if (!t) return make_error(ErrorKind::Manifest, "invalid value for `pub_date`: " + t.error().message);
    m.pub_date = *t;
  }

  // The presence of this object alone decides the form. Even an empty one selects the per-platform
  // form, and then the top-level url and signature are not read and `flat` stays empty.
  if (auto it = document.find("platforms"); it != document.end() && !it->is_null()) {
    if (!it->is_object()) return manifest_error("invalid type for `platforms`: expected an object");
    std::map<std::string, PlatformEntry> platforms;
    for (const auto& [key, value] : it->items()) {
      auto entry = read_entry(key, value);
      // One bad entry rejects the whole manifest, even when it belongs to a platform other than
      // the running one.
      if (!entry) return entry.error();
      platforms.emplace(key, std::move(*entry));
    }
    m.platforms = std::move(platforms);
    return m;
  }

  auto url = optional_string(document, "url");
  if (!url) return url.error();
  if (!*url) return manifest_error("the `url` field was not set on the updater response");
  auto signature = optional_string(document, "signature");
  if (!signature) return signature.error();
  if (!*signature) return manifest_error("the `signature` field was not set on the updater response");
  auto parsed_url = read_url(**url);
  if (!parsed_url) return parsed_url.error();
  m.flat = PlatformEntry{*parsed_url, **signature};
  return m;
}

// The key must match exactly, including case. Without a platform map this cannot fail.
Expected<PlatformEntry> UpdateManifest::entry_for(const std::string& key) const {
  if (!platforms) return flat;
  if (auto it = platforms->find(key); it != platforms->end()) return it->second;
  return make_error(ErrorKind::TargetNotFound,
                    "the platform `" + key + "` was not found in the response `platforms` object");
}

std::string UpdateManifest::describe() const {
  json out;
  out["version"] = version.to_string();
  out["notes"] = notes ? json(*notes) : json(nullptr);
  if (pub_date) {
    auto text = format_rfc3339(*pub_date);
    out["pub_date"] = text ? json(*text) : json(nullptr);
  } else {
    out["pub_date"] = nullptr;
  }
  if (platforms) {
    // Starts as an explicit object because a default json value is null: an empty map then prints
    // as {} rather than null.
    json p = json::object();
    for (const auto& [key, entry] : *platforms) p[key] = {{"url", entry.url}, {"signature", entry.signature}};
    out["platforms"] = p;
  } else {
    out["url"] = flat.url;
    out["signature"] = flat.signature;
  }
  // Only for the log: a stray byte is shown as U+FFFD rather than thrown.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

// For "linux", "x86_64" and "deb" the result is "linux-x86_64-deb", then "linux-x86_64". With
// "unknown" or an empty kind only the second remains.
std::vector<std::string> platform_candidates(std::string_view os, std::string_view arch, std::string_view bundle_type) {
  std::vector<std::string> keys;
  const std::string base = std::string(os) + "-" + std::string(arch);
  if (bundle_type != "unknown" && !bundle_type.empty()) keys.push_back(base + "-" + std::string(bundle_type));
  keys.push_back(base);
  return keys;
}

Expected<PlatformEntry> resolve_platform_entry(const UpdateManifest& manifest,
                                               const std::optional<std::string>& custom_target,
                                               const std::vector<std::string>& candidates, const LogSink& log) {
  if (custom_target) return manifest.entry_for(*custom_target);
  // A miss is dropped and the next key tried, since entry_for() fails only when a key is absent.
  // An empty candidate list ends in the error below with "[]", even for a flat manifest.
  for (const auto& key : candidates) {
    if (log) log(LogLevel::Debug, "Searching for updater target '" + key + "' in release data");
    if (auto entry = manifest.entry_for(key)) return entry;
  }
  std::string list = "[";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i) list += ", ";
    list += "\"" + candidates[i] + "\"";
  }
  list += "]";
  return make_error(ErrorKind::TargetsNotFound,
                    "None of the fallback platforms `" + list + "` were found in the response `platforms` object");
}

}  // namespace vellomira::updater
