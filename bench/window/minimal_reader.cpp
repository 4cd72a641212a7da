// The peer the reader is measured against: the least a WebKitGTK program needs to show
// the book. One window and one web view on a persistent profile with the web-browser
// cache model, every plain-HTTP request sent to `proxy` (nginx serving the built site
// accepts absolute request targets, so the pages keep the reader's own origin).
//
//   minimal_reader PROXY_URL START_URL
//
// Prints "load-finished <uri> <ms>" (ms since process start) for every finished load,
// like the reader's test build. Standard input: "load <url>" opens an address, "call <body>"
// runs a one-line async function body in the page and prints "result <value as JSON>", "quit"
// (or the end of input) ends the program, as does closing its window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {
const auto kStart = std::chrono::steady_clock::now();

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart);
  std::printf("load-finished %s %lld\n", webkit_web_view_get_uri(view), static_cast<long long>(ms.count()));
  std::fflush(stdout);
}

void on_called(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) {
    gchar* json = jsc_value_to_json(value, 0);
    std::printf("result %s\n", json ? json : "null");
    g_free(json);
    g_object_unref(value);
  } else {
    std::printf("result-error %s\n", error->message);
    g_error_free(error);
  }
  std::fflush(stdout);
}

gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer view) {
  gchar* line = nullptr;
  if ((condition & G_IO_IN) && g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL) {
    g_strchomp(line);
    const bool quit = g_str_equal(line, "quit");
    if (g_str_has_prefix(line, "load ")) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), line + 5);
    if (g_str_has_prefix(line, "call ")) {
      webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), line + 5, -1, nullptr, nullptr, nullptr,
                                                     nullptr, on_called, nullptr);
    }
    g_free(line);
    if (!quit) return TRUE;
  }
  gtk_main_quit();
  return FALSE;
}
}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_reader PROXY_URL START_URL\n");
    return 2;
  }
  gchar* data = g_build_filename(g_get_user_data_dir(), "minimal-reader", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "minimal-reader", nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, nullptr);
  webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", argv[1]);
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "minimal reader");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[2]);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, view);
  g_io_channel_unref(input);
  gtk_main();
  g_object_unref(context);
  return 0;
}
