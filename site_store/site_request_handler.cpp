#include "site_store/site_request_handler.h"

#include <utility>

#include "site_store/resolve_site_path.h"

namespace vellomira::site_store {
namespace {

// The origin must end where the URL's authority ends: "http://a.localhost" is not the
// origin of "http://a.localhoststatic/", "http://a.localhost:8080/" or "http://a.localhost@b/".
bool is_under_origin(std::string_view url, std::string_view origin) {
  if (!url.starts_with(origin)) return false;
  return url.size() == origin.size() || url[origin.size()] == '/';
}

}  // namespace

const std::string* SiteResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

SiteRequestHandler::SiteRequestHandler(const AssetStore& store, std::string app_origin)
    : store_(store), app_origin_(std::move(app_origin)) {}

SiteResponse SiteRequestHandler::handle(std::string_view full_url) const {
  const size_t cut = full_url.find_first_of("?#");
  if (cut != std::string_view::npos) full_url = full_url.substr(0, cut);
  std::string_view path;
  if (is_under_origin(full_url, app_origin_)) path = full_url.substr(app_origin_.size());

  SiteResponse response;
  Result<ResolvedAsset> resolved = resolve_site_path(store_, path);
  if (!resolved) {
    response.status = 500;
    response.headers = {{"Access-Control-Allow-Origin", app_origin_}, {"Content-Type", "text/plain"}};
    response.body = resolved.error().message;
    return response;
  }
  ResolvedAsset& asset = resolved.value();
  response.status = 200;
  response.headers = {{"Access-Control-Allow-Origin", app_origin_},
                      {"Content-Type", std::move(asset.content_type)}};
  if (asset.policy) response.headers.emplace_back("Content-Security-Policy", std::move(*asset.policy));
  response.body = std::move(asset.bytes);
  return response;
}

}  // namespace vellomira::site_store
