#include "host/commands/open_url.h"

#include <glib.h>

#include "shell/bridge/bridge_call.h"

namespace vellomira::host {

Result<std::string> parse_absolute_url(const std::string& text) {
  // GLib's relaxed parser fixes up what browsers fix up (spaces, backslashes); Debian 12
  // packages no parser of the browsers' own URL rules.
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), &error);
  if (!uri) {
    std::string message = error ? error->message : "invalid URL";
    g_clear_error(&error);
    return Error{std::move(message)};
  }
  // Only web pages open: a file, a folder listing, a script or a data document in a
  // window of the reader's is never what a link of the book means.
  const std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool web = g_ascii_strcasecmp(scheme.c_str(), "http") == 0 || g_ascii_strcasecmp(scheme.c_str(), "https") == 0;
  if (!web || !host || !*host) {
    g_uri_unref(uri);
    return Error{web ? std::string("the address has no host") : "only http and https addresses can be opened, not " + scheme + ":"};
  }
  gchar* serialised = g_uri_to_string(uri);
  std::string absolute = serialised ? serialised : "";
  g_free(serialised);
  g_uri_unref(uri);
  return absolute;
}

void open_url(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> url = shell::string_argument(call, "url");
  if (!url) return call.reject(url.error().message);
  Result<std::string> absolute = parse_absolute_url(url.value());
  if (!absolute) return call.reject(absolute.error().message);
  if (Result<void> opened = app->create_external_window("external", absolute.value()); !opened) {
    return call.reject(opened.error().message);
  }
  call.resolve(nullptr);
}

}  // namespace vellomira::host
