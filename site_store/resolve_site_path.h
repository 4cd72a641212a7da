#pragma once
// Request path -> file of the site, with the fallback chain that ends on the
// home page, HTML repair and the content-type choice.
#include <optional>
#include <string>
#include <string_view>

#include "site_store/asset_store.h"
#include "common/result.h"

namespace vellomira::site_store {

struct ResolvedAsset {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> policy;  // content security policy; none is configured
  std::string etag;                   // validator of the resolved key's file
};

// Error text: "asset not found: " + the decoded path, when not even the home
// page is in the table.
Result<ResolvedAsset> resolve_site_path(const AssetStore& store, std::string_view path);

// The ETag of the key the chain would settle on, found without decoding: the first
// candidate present in the table. The table generator checks that every stream decodes,
// and a client only holds an ETag that was served with that file, so a match means the
// client's copy is current.
std::optional<std::string_view> resolve_site_etag(const AssetStore& store, std::string_view path);

}  // namespace vellomira::site_store
