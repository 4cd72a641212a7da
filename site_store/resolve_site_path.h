#pragma once
// Request path -> file of the site, with the fallback chain that ends on the
// home page, HTML repair and the content-type choice.
#include <optional>
#include <string>
#include <string_view>

#include "site_store/asset_store.h"
#include "vellomira/result.hpp"

namespace vellomira::site_store {

struct ResolvedAsset {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> policy;  // content security policy; none is configured
};

// Error text: "asset not found: " + the decoded path, when not even the home
// page is in the table.
Result<ResolvedAsset> resolve_site_path(const AssetStore& store, std::string_view path);

}  // namespace vellomira::site_store
