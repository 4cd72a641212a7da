/*
 * Loads the site settings from a JSON file and checks them before returning, so pages can use the
 * texts without testing them again. Required texts are read first, then the timestamps and the
 * publisher address are checked for form; the first failure is returned as an error.
 */
#include "site_builder/site_settings.h"

#include <fstream>
#include <tuple>
#include <nlohmann/json.hpp>

#include "site_builder/timestamps.h"

namespace vellomira::site_builder {

std::string SiteSettings::site_title() const { return book_name + " \u2013 " + subtitle; }

namespace {
// A missing key, a value of another type and an empty text all give the same error.
Result<std::string> required_text(const nlohmann::json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
    return Error{where + ": \"" + key + "\" must be a non-empty text"};
  }
  return it->get<std::string>();
}
}  // namespace

Result<SiteSettings> load_site_settings(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return Error{"cannot read site settings " + file.string()};
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  const std::string where = file.filename().string();
  if (doc.is_discarded() || !doc.is_object()) return Error{where + ": not a JSON object"};

  SiteSettings s;
  // Stands in when "updated" is absent, so the lookup below reports "home" as missing. It is a
  // named object because updated refers to it.
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& updated = doc.contains("updated") ? doc["updated"] : empty;
  const nlohmann::json& root = doc;
  for (auto [object, key, target] : {std::tuple{&root, "bookName", &s.book_name}, {&root, "subtitle", &s.subtitle},
                                     {&root, "motto", &s.motto}, {&root, "publisherUrl", &s.publisher_url},
                                     {&updated, "home", &s.home_updated}, {&updated, "listing", &s.listing_updated}}) {
    auto text = required_text(*object, key, where);
    if (!text) return text.error();
    *target = *text;
  }
  // chinese_date_form cuts home_updated at fixed positions and relies on this check.
  for (const std::string* stamp : {&s.home_updated, &s.listing_updated}) {
    if (!is_valid_timestamp(*stamp)) return Error{where + ": bad timestamp \"" + *stamp + "\" (want YYYY-MM-DD hh:mm:ss)"};
  }
  if (s.publisher_url.rfind("https://", 0) != 0 && s.publisher_url.rfind("http://", 0) != 0) {
    return Error{where + ": \"publisherUrl\" must be an http(s) address"};
  }
  return s;
}

}  // namespace vellomira::site_builder
