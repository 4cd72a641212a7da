#pragma once
// Answers a request of the web view under the app origin from the store.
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

class SiteRequestHandler {
 public:
  // app_origin: scheme and host as the pages see them, e.g. "http://vellomira.localhost".
  SiteRequestHandler(const AssetStore& store, std::string app_origin);

  // full_url: the whole request URL; query and fragment are ignored, and a URL
  // outside the app origin is answered with the home page.
  SiteResponse handle(std::string_view full_url) const;

  const std::string& app_origin() const { return app_origin_; }

 private:
  const AssetStore& store_;
  std::string app_origin_;
};

}  // namespace vellomira::site_store
