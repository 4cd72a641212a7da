#pragma once
// Static files of the site, described by the asset manifest (JSON):
//   "copy":     { "<site path>": "<source>" }            files copied as they are
//   "bundles":  { "<site path>": [ part, ... ] }          style sheets joined from parts;
//               a part is "<source>" or {"from": "<source>", "replace": ["old", "new"]}
//   "static":   "<folder>"                                copied into the site under its own name
//   "external": [ "<site path or folder/>", ... ]         written by other build steps; kept
// A source "npm:<path>" lies in the node_modules folder, any other is relative to the manifest.
#include <filesystem>
#include <string>
#include <vector>

#include "site_builder/site_pages.h"
#include "common/result.h"

namespace vellomira::site_builder {

struct SiteAssets {
  std::vector<RenderedFile> files;
  std::vector<std::string> external;  // site paths ("x/y.js") or folders ("pagefind/")
};

Result<SiteAssets> load_site_assets(const std::filesystem::path& manifest, const std::filesystem::path& node_modules);

}  // namespace vellomira::site_builder
