#pragma once
// Answers a request of the web view under the app origin from the store.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "site_store/asset_store.h"

namespace vellomira::site_store {

struct SiteResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Value of the first header with this exact name, or nullptr.
  const std::string* header(std::string_view name) const;
};

// Every file answer carries its ETag and this. Within one release the files never change,
// so the web view reuses them without asking; its cache folder is named after the table's
// fingerprint, so a new release starts from an empty cache and shows its files at once.
inline constexpr std::string_view kSiteCacheControl = "max-age=31536000";

class SiteRequestHandler {
 public:
  // app_origin: scheme and host as the pages see them, e.g. "http://vellomira.localhost".
  SiteRequestHandler(const AssetStore& store, std::string app_origin);

  // full_url: the whole request URL; query and fragment are ignored, and a URL
  // outside the app origin is answered with the home page.
  // if_none_match: the request's If-None-Match header, if it has one; when it names the
  // resolved file's ETag the answer is 304 with no body, and nothing is decoded.
  SiteResponse handle(std::string_view full_url,
                      std::optional<std::string_view> if_none_match = std::nullopt) const;

  const std::string& app_origin() const { return app_origin_; }

 private:
  const AssetStore& store_;
  std::string app_origin_;
};

}  // namespace vellomira::site_store
