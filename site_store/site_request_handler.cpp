/*
 * Answers a request for a full URL from an AssetStore. handle reduces the URL to a path and, when
 * the client sent If-None-Match, first tries to settle the request with a 304 from the ETag alone.
 * Otherwise resolve_site_path supplies body, type and ETag for a 200, or an error that becomes a
 * plain-text 500.
 */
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

// Names are compared case-sensitively and the first match wins. The pointer refers into headers,
// so it is good only while they are unchanged.
const std::string* SiteResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

namespace {

// If-None-Match holds "*" or a comma-separated list of entity tags, compared weakly.
bool names_etag(std::string_view header, std::string_view etag) {
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view tag = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag == "*") return true;
    // Dropping the prefix makes the comparison weak: W/"x" matches an ETag of "x", quotes
    // included.
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (!etag.empty() && tag == etag) return true;
  }
  return false;
}

}  // namespace

SiteRequestHandler::SiteRequestHandler(const AssetStore& store, std::string app_origin)
    : store_(store), app_origin_(std::move(app_origin)) {}

SiteResponse SiteRequestHandler::handle(std::string_view full_url,
                                        std::optional<std::string_view> if_none_match) const {
  const size_t cut = full_url.find_first_of("?#");
  if (cut != std::string_view::npos) full_url = full_url.substr(0, cut);
  // Stays empty for a URL outside the origin, and an empty path resolves to the home page.
  std::string_view path;
  if (is_under_origin(full_url, app_origin_)) path = full_url.substr(app_origin_.size());

  SiteResponse response;
  if (if_none_match) {
    // Finds the ETag without decoding a stream; if it does not match, the normal path below runs
    // in full.
    const std::optional<std::string_view> etag = resolve_site_etag(store_, path);
    if (etag && names_etag(*if_none_match, *etag)) {
      response.status = 304;
      response.headers = {{"Access-Control-Allow-Origin", app_origin_},
                          {"ETag", std::string(*etag)},
                          {"Cache-Control", std::string(kSiteCacheControl)}};
      return response;
    }
  }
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
  // An asset without a validator is sent without Cache-Control as well, since the client could not
  // revalidate it by ETag.
  if (!asset.etag.empty()) {
    response.headers.emplace_back("ETag", std::move(asset.etag));
    response.headers.emplace_back("Cache-Control", kSiteCacheControl);
  }
  if (asset.policy) response.headers.emplace_back("Content-Security-Policy", std::move(*asset.policy));
  response.body = std::move(asset.bytes);
  return response;
}

}  // namespace vellomira::site_store
