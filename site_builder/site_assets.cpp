/*
 * Reads the JSON asset manifest and loads the files it names into memory, each paired with its
 * site path. Files of the static folder come first, then single copies, then bundles joined from
 * parts; external paths are passed on without being opened. The first problem ends the load with
 * an error, so the caller gets a complete set or none. Two entries for one site path are not
 * noticed here but in write_site_folder.
 */
#include "site_builder/site_assets.h"

#include <nlohmann/json.hpp>

#include "common/read_file.h"
#include "common/replace_all.h"

namespace vellomira::site_builder {

namespace fs = std::filesystem;

namespace {
struct Sources {
  fs::path base;
  fs::path node_modules;
  // "npm:a/b.css" loses its four-character prefix and becomes a/b.css under node_modules;
  // "css/b.css" is looked up under base.
  fs::path resolve(const std::string& source) const {
    return source.rfind("npm:", 0) == 0 ? node_modules / source.substr(4) : base / source;
  }
};

// Joins the parts in list order, which for style sheets decides which rule wins. An empty list
// gives an empty file, and target serves only the error messages.
Result<std::string> bundle(const nlohmann::json& parts, const Sources& sources, const std::string& target) {
  if (!parts.is_array()) return Error{"asset manifest: bundle " + target + " must be a list"};
  std::string out;
  for (const auto& part : parts) {
    std::string from;
    std::string old_text, new_text;
    if (part.is_string()) {
      from = part.get<std::string>();
    } else if (part.is_object() && part.contains("from") && part["from"].is_string()) {
      from = part["from"].get<std::string>();
      if (part.contains("replace")) {
        const auto& r = part["replace"];
        if (!r.is_array() || r.size() != 2 || !r[0].is_string() || !r[1].is_string()) {
          return Error{"asset manifest: \"replace\" in " + target + " must be [\"old\", \"new\"]"};
        }
        old_text = r[0].get<std::string>();
        new_text = r[1].get<std::string>();
      }
    } else {
      return Error{"asset manifest: bad part in bundle " + target};
    }
    auto bytes = read_file(sources.resolve(from));
    if (!bytes) return bytes.error();
    replace_all(*bytes, old_text, new_text);
    // Keeps the last line of one part from running into the first of the next: "a" and "b" give
    // "a\nb", while "a\n" and "b" get no blank line between them.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += *bytes;
  }
  return out;
}
}  // namespace

Result<SiteAssets> load_site_assets(const fs::path& manifest, const fs::path& node_modules) {
  auto text = read_file(manifest);
  if (!text) return text.error();
  // The last argument turns parse exceptions off; malformed text yields a discarded value, caught
  // by the next check.
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"asset manifest: not a JSON object"};
  const Sources sources{manifest.parent_path(), node_modules};
  SiteAssets assets;

  if (doc.contains("static")) {
    if (!doc["static"].is_string()) return Error{"asset manifest: \"static\" names a folder"};
    const fs::path folder = sources.base / doc["static"].get<std::string>();
    if (!fs::is_directory(folder)) return Error{"static folder not found: " + folder.string()};
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      auto bytes = read_file(entry.path());
      if (!bytes) return bytes.error();
      // The path is taken relative to the manifest's folder, not to the static folder, so that
      // folder's name stays in it: "img" holding a.png gives "img/a.png".
      assets.files.push_back({fs::relative(entry.path(), sources.base).generic_string(), std::move(*bytes)});
    }
  }
  // Named locals, because items() refers to the object it walks and a temporary would be gone
  // before the loop ran.
  const auto copies = doc.value("copy", nlohmann::json::object());
  const auto bundles = doc.value("bundles", nlohmann::json::object());
  const auto external = doc.value("external", nlohmann::json::array());
  for (const auto& [target, source] : copies.items()) {
    if (!source.is_string()) return Error{"asset manifest: copy source of " + target + " must be a text"};
    auto bytes = read_file(sources.resolve(source.get<std::string>()));
    if (!bytes) return bytes.error();
    assets.files.push_back({target, std::move(*bytes)});
  }
  for (const auto& [target, parts] : bundles.items()) {
    auto bytes = bundle(parts, sources, target);
    if (!bytes) return bytes.error();
    assets.files.push_back({target, std::move(*bytes)});
  }
  for (const auto& path : external) {
    if (!path.is_string()) return Error{"asset manifest: \"external\" holds site paths"};
    assets.external.push_back(path.get<std::string>());
  }
  return assets;
}

}  // namespace vellomira::site_builder
