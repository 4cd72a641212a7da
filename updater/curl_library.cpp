/*
 * Fills a table of libcurl function pointers from the shared library at run time and hands out a
 * pointer to that table. bind_all() looks the functions up by name and then initialises libcurl;
 * curl_library() passes it to the loader and turns a failed load into an error value.
 */
#include "updater/curl_library.h"

#include "common/shared_library.h"

namespace vellomira::updater {

namespace {

bool bind_all(SharedLibrary& lib, CurlLibrary& curl) {
  // The chain stops at the first name that is not found, and the pointers after it stay null. A
  // function added to CurlLibrary needs its lookup here too.
  const bool all = lib.bind(curl.global_init, "curl_global_init") && lib.bind(curl.easy_init, "curl_easy_init") &&
                   lib.bind(curl.easy_cleanup, "curl_easy_cleanup") && lib.bind(curl.easy_setopt, "curl_easy_setopt") &&
                   lib.bind(curl.easy_getinfo, "curl_easy_getinfo") && lib.bind(curl.easy_header, "curl_easy_header") &&
                   lib.bind(curl.easy_strerror, "curl_easy_strerror") &&
                   lib.bind(curl.slist_append, "curl_slist_append") &&
                   lib.bind(curl.slist_free_all, "curl_slist_free_all") && lib.bind(curl.multi_init, "curl_multi_init") &&
                   lib.bind(curl.multi_add_handle, "curl_multi_add_handle") &&
                   lib.bind(curl.multi_remove_handle, "curl_multi_remove_handle") &&
                   lib.bind(curl.multi_perform, "curl_multi_perform") &&
                   lib.bind(curl.multi_info_read, "curl_multi_info_read") &&
                   lib.bind(curl.multi_poll, "curl_multi_poll") && lib.bind(curl.multi_wakeup, "curl_multi_wakeup") &&
                   lib.bind(curl.url, "curl_url") && lib.bind(curl.url_cleanup, "curl_url_cleanup") &&
                   lib.bind(curl.url_set, "curl_url_set") && lib.bind(curl.url_get, "curl_url_get") &&
                   lib.bind(curl.url_strerror, "curl_url_strerror") && lib.bind(curl.free, "curl_free");
  if (all) curl.global_init(CURL_GLOBAL_DEFAULT);  // once, before any handle is made
  return all;
}

}  // namespace

Expected<const CurlLibrary*> curl_library() {
  const auto& loaded = shared_library_table<CurlLibrary>("libcurl.so.4", bind_all);
  // Keeps the loader's message but files it under Http.
  if (!loaded) return make_error(ErrorKind::Http, loaded.error().message);
  return *loaded;
}

}  // namespace vellomira::updater
