#include "site_store/resolve_site_path.h"

#include <utility>

#include "site_store/content_type.h"
#include "site_store/site_key.h"
#include "site_store/percent_decode.h"
#include "common/utf8.h"

namespace vellomira::site_store {

namespace {

// Request path -> the path the chain works on: one trailing "/" removed,
// percent-decoded, read as UTF-8 with repair, empty meaning the home page,
// leading "/" removed.
std::string normalise_request_path(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!is_valid_utf8(decoded)) decoded = repair_utf8(decoded);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

// The fallback chain: the path itself, then with ".html", then as a folder,
// then the home page. Keys are built only for the steps actually tried.
constexpr size_t kChainSteps = 4;

std::string chain_key(const std::string& wanted, size_t step) {
  switch (step) {
    case 0:
      return site_key(wanted);
    case 1:
      return site_key(wanted + ".html");
    case 2:
      return site_key(wanted + "/index.html");
    default:
      return site_key("index.html");
  }
}

}  // namespace

Result<ResolvedAsset> resolve_site_path(const AssetStore& store, std::string_view path) {
  const std::string wanted = normalise_request_path(path);
  for (size_t step = 0; step < kChainSteps; ++step) {
    const std::string key = chain_key(wanted, step);
    std::optional<std::string> bytes = store.get(key);
    if (!bytes) continue;  // absent, or a stream that does not decode

    ResolvedAsset asset;
    if (key.ends_with(".html") && !is_valid_utf8(*bytes)) {
      asset.bytes = repair_utf8(*bytes);
    } else {
      asset.bytes = std::move(*bytes);
    }
    asset.content_type = choose_content_type(asset.bytes, wanted);
    if (auto etag = store.etag(key)) asset.etag = *etag;
    return asset;
  }
  return Error{"asset not found: " + wanted};
}

std::optional<std::string_view> resolve_site_etag(const AssetStore& store, std::string_view path) {
  const std::string wanted = normalise_request_path(path);
  for (size_t step = 0; step < kChainSteps; ++step) {
    if (auto etag = store.etag(chain_key(wanted, step))) return etag;
  }
  return std::nullopt;
}

}  // namespace vellomira::site_store
