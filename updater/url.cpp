/*
 * Runs a URL through a libcurl URL handle and returns the handle's own rendering and its scheme,
 * or the library's error text on failure.
 */
#include "updater/url.h"

#include <curl/curl.h>

#include <memory>

namespace vellomira::updater {

Expected<ParsedUrl> parse_url(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url) return make_error(ErrorKind::Url, "out of memory");
  const std::string input(text);
  // The flag also admits schemes libcurl cannot transfer, so a caller that restricts schemes must
  // check `scheme` itself.
  if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl_url_strerror(rc));
  ParsedUrl out;
  char* part = nullptr;
  if (CURLUcode rc = curl_url_get(url.get(), CURLUPART_URL, &part, 0); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl_url_strerror(rc));
  // Copied first, because `part` is libcurl's allocation and is freed next.
  out.serialised = part;
  curl_free(part);
  if (CURLUcode rc = curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl_url_strerror(rc));
  out.scheme = part;
  curl_free(part);
  return out;
}

}  // namespace vellomira::updater
