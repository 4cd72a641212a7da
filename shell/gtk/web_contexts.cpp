#include "shell/gtk/web_contexts.h"

#include <filesystem>
#include <system_error>

namespace vellomira::shell::gtk {

namespace {

// Files reach the disk only through the shell's own save dialog: a download any page starts
// (a link with `download`, a Blob address, a file the server sends as an attachment) is cancelled.
void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }),
                   nullptr);
}

}  // namespace

std::string profile_folder(const std::string& identifier) {
  const GCharPtr path(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  return path.get();
}

GObjectPtr<WebKitWebContext> create_app_web_context(const std::string& identifier, const std::string& http_proxy_url,
                                                    const std::string& release, const std::string& https_proxy_url) {
  const std::string folder = profile_folder(identifier);
  const std::filesystem::path caches = std::filesystem::path(folder) / "cache";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(caches, ignored)) {
    if (entry.path().filename() != release) std::filesystem::remove_all(entry.path(), ignored);
  }
  const std::string cache = (caches / release).string();
  const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr));

  const WebKitNetworkProxySettingsPtr proxy(webkit_network_proxy_settings_new(nullptr, nullptr));
  webkit_network_proxy_settings_add_proxy_for_scheme(proxy.get(), "http", http_proxy_url.c_str());
  if (!https_proxy_url.empty()) {
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy.get(), "https", https_proxy_url.c_str());
  }
  webkit_website_data_manager_set_network_proxy_settings(data.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy.get());

  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  // Every page turn is a full load: the memory cache keeps the parsed styles, scripts and
  // fonts between pages, so a turn needs no request for them.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  refuse_downloads(context.get());
  return context;
}

GObjectPtr<WebKitWebContext> create_external_web_context() {
  const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  refuse_downloads(context.get());
  return context;
}

}  // namespace vellomira::shell::gtk
