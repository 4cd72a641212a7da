#include "shell/gtk/web_contexts.h"

namespace vellomira::shell::gtk {

std::string profile_folder(const std::string& identifier) {
  gchar* path = g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr);
  std::string folder(path);
  g_free(path);
  return folder;
}

WebKitWebContext* create_app_web_context(const std::string& identifier, const std::string& http_proxy_url) {
  const std::string folder = profile_folder(identifier);
  const std::string cache = folder + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr);

  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, nullptr);
  webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", http_proxy_url.c_str());
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);

  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Every page turn is a full load: the memory cache keeps the parsed styles, scripts and
  // fonts between pages. Answers carry ETags and are revalidated, so no cache can show an
  // older release's file.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return context;
}

WebKitWebContext* create_external_web_context() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

}  // namespace vellomira::shell::gtk
