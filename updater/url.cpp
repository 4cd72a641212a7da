#include "updater/url.h"


#include <memory>

#include "updater/curl_library.h"

namespace vellomira::updater {

Expected<ParsedUrl> parse_url(std::string_view text) {
  auto library = curl_library();
  if (!library) return make_error(ErrorKind::Url, library.error().message);
  const CurlLibrary& curl = **library;
  std::unique_ptr<CURLU, decltype(curl.url_cleanup)> url(curl.url(), curl.url_cleanup);
  if (!url) return make_error(ErrorKind::Url, "out of memory");
  const std::string input(text);
  if (CURLUcode rc = curl.url_set(url.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl.url_strerror(rc));
  ParsedUrl out;
  char* part = nullptr;
  if (CURLUcode rc = curl.url_get(url.get(), CURLUPART_URL, &part, 0); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl.url_strerror(rc));
  out.serialised = part;
  curl.free(part);
  if (CURLUcode rc = curl.url_get(url.get(), CURLUPART_SCHEME, &part, 0); rc != CURLUE_OK)
    return make_error(ErrorKind::Url, curl.url_strerror(rc));
  out.scheme = part;
  curl.free(part);
  return out;
}

}  // namespace vellomira::updater
