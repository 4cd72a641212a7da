// The floor under the reader's start-up figure: a bare WebKitGTK window loading a
// one-line page, timed from process start to load-finished. Run it next to
// startup.mjs under the same Xvfb to see how much of the start-up is our own:
//   scripts/virtual_display.sh build/bench/host/webkit_floor
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>

namespace {
const auto kStart = std::chrono::steady_clock::now();

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart);
  std::printf("bare web view: load-finished %lld ms after process start\n", static_cast<long long>(ms.count()));
  gtk_main_quit();
}
}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!DOCTYPE html><p>floor</p>", "http://floor.localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
