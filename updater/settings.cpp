/*
 * Reads the updater section of the application settings from JSON into an UpdaterSettings,
 * stopping at the first value that is wrong. The helpers look a key up in either spelling and
 * treat a missing or null optional value as its default, while a value of the wrong type is an
 * error. The flags are read before the endpoints, because the insecure-transport flag decides
 * which endpoint schemes are accepted.
 */
#include "updater/settings.h"

#include <nlohmann/json.hpp>

#include "updater/url.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;

Error settings_error(std::string text) { return make_error(ErrorKind::Settings, std::move(text)); }

// Finds `camel` or its kebab-case spelling; camel case wins when both are present.
const json* find_key(const json& object, const std::string& camel) {
  // The returned pointer refers into object and is valid only as long as that object is neither
  // changed nor destroyed.
  if (auto it = object.find(camel); it != object.end()) return &*it;
  std::string kebab;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      // Each capital becomes a hyphen and its small letter, so "installerArgs" is also looked up
      // as "installer-args".
      kebab += '-';
      kebab += static_cast<char>(c - 'A' + 'a');
    } else {
      kebab += c;
    }
  }
  if (auto it = object.find(kebab); it != object.end()) return &*it;
  return nullptr;
}

Expected<bool> read_flag(const json& object, const std::string& camel) {
  const json* value = find_key(object, camel);
  if (!value || value->is_null()) return false;
  if (!value->is_boolean()) return settings_error("invalid type for `" + camel + "`: expected a boolean");
  return value->get<bool>();
}

Expected<std::vector<std::string>> read_strings(const json* value, const std::string& name) {
  std::vector<std::string> out;
  if (!value || value->is_null()) return out;
  if (!value->is_array()) return settings_error("invalid type for `" + name + "`: expected a list of strings");
  // One item that is not a string fails the whole list; nothing is skipped.
  for (const auto& item : *value) {
    if (!item.is_string()) return settings_error("invalid type for `" + name + "`: expected a list of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

Expected<UpdaterSettings> UpdaterSettings::from_json(const json& section) {
  if (!section.is_object()) return settings_error("invalid type for `updater`: expected an object");
  UpdaterSettings s;

  auto insecure = read_flag(section, "dangerousInsecureTransportProtocol");
  if (!insecure) return insecure.error();
  s.dangerous_insecure_transport_protocol = *insecure;
  auto invalid_certs = read_flag(section, "dangerousAcceptInvalidCerts");
  if (!invalid_certs) return invalid_certs.error();
  s.dangerous_accept_invalid_certs = *invalid_certs;
  auto invalid_hosts = read_flag(section, "dangerousAcceptInvalidHostnames");
  if (!invalid_hosts) return invalid_hosts.error();
  s.dangerous_accept_invalid_hostnames = *invalid_hosts;

  auto endpoints = read_strings(find_key(section, "endpoints"), "endpoints");
  if (!endpoints) return endpoints.error();
  for (const auto& text : *endpoints) {
    auto url = parse_url(text);
    if (!url) return url.error();
    // One endpoint that is not https rejects the whole section, even if others are fine. An empty
    // or missing list passes here and is refused later by UpdateClient::build.
    if (!s.dangerous_insecure_transport_protocol && url->scheme != "https")
      return make_error(ErrorKind::InsecureEndpoint, kInsecureEndpoint);
    // The parser's serialised form is stored rather than the text as typed, so placeholder braces
    // may be percent-encoded by now; the update check looks for both forms.
    s.endpoints.push_back(url->serialised);
  }

  // The key is required, so null is refused too, unlike for the optional fields. Its content is
  // not examined here; it is used when a download's signature is verified.
  const json* pubkey = find_key(section, "pubkey");
  if (!pubkey) return settings_error("missing field `pubkey`");
  if (!pubkey->is_string()) return settings_error("invalid type for `pubkey`: expected a string");
  s.pubkey = pubkey->get<std::string>();

  if (const json* windows = find_key(section, "windows"); windows && !windows->is_null()) {
    if (!windows->is_object()) return settings_error("invalid type for `windows`: expected an object");
    if (const json* mode = find_key(*windows, "installMode"); mode && !mode->is_null()) {
      // A value that is not a string becomes empty text, which matches no mode and so ends in the
      // same error as an unknown name.
      const std::string text = mode->is_string() ? mode->get<std::string>() : std::string();
      if (text == "basicUi" || text == "basic-ui") s.install_mode = InstallMode::BasicUi;
      else if (text == "quiet") s.install_mode = InstallMode::Quiet;
      else if (text == "passive") s.install_mode = InstallMode::Passive;
      else return settings_error("invalid value for `installMode`: expected one of `basicUi`, `quiet`, `passive`");
    }
    auto args = read_strings(find_key(*windows, "installerArgs"), "installerArgs");
    if (!args) return args.error();
    s.installer_args = std::move(*args);
  }
  return s;
}

}  // namespace vellomira::updater
