// After an update the profile's caches still hold the old release's files. A real
// WebKitGTK view on the reader's web context, over two tables that differ in one page
// and served in turn to the same profile folder, must show the new page on its first load,
// whether the old release had shown that page or only prefetched it.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/gtk/web_contexts.h"
#include "shell/site_proxy/site_proxy_server.h"
#include "site_store/asset_store.h"
#include "site_store/asset_table.h"
#include "site_store/site_request_handler.h"
#include "tests/site_store/fixture_store.h"

namespace vellomira {
namespace {

const std::string kOrigin = "http://vellomira.localhost";
const std::string kLessonPath = "/vellomiratheon/vellomiratheon-01/2657.html";
const std::string kNextPath = "/vellomiratheon/vellomiratheon-01/2696.html";

// A release: a home page and two lessons that share a style sheet and a script. The home
// page prefetches the second lesson as the reader's pages prefetch their neighbours: in a
// hidden sandboxed frame, which the home page's load waits for.
site_store::AssetStore release(const std::string& lesson_text) {
  const std::string head =
      "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"/static/style.css\">"
      "<script src=\"/static/site.js\"></script></head><body>";
  return site_store::testing::store_of_files({
      {"/index.html", head + "<p id=\"text\">home</p><iframe sandbox hidden src=\"" + kNextPath +
                          "\"></iframe></body></html>"},
      {kLessonPath, head + "<p id=\"text\">" + lesson_text + "</p></body></html>"},
      {kNextPath, head + "<p id=\"text\">next " + lesson_text + "</p></body></html>"},
      {"/static/style.css", "#text { color: rgb(1, 2, 3); }"},
      {"/static/site.js", "window.siteScript = 'ran';"},
  });
}

struct Shown {
  std::string text, color, script;
  int requests = 0;  // how many requests for the page reached the proxy during its load
};

// The site requests the proxy answered, by path.
struct RequestLog {
  std::mutex mutex;
  std::map<std::string, int> by_path;
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return by_path[kOrigin + path];
  }
};

// Runs the main loop until the view has finished loading `path`, then reads the page.
Shown load_and_read(WebKitWebView* view, const std::string& path) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const gulong handler = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event,
                                                                                GMainLoop* loop) {
                                            if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(loop);
                                          }),
                                          loop);
  webkit_web_view_load_uri(view, (kOrigin + path).c_str());
  g_main_loop_run(loop);
  g_signal_handler_disconnect(view, handler);

  struct Read {
    GMainLoop* loop;
    std::string json;
  } read{loop, ""};
  webkit_web_view_evaluate_javascript(
      view,
      "JSON.stringify([document.getElementById('text').textContent,"
      " getComputedStyle(document.getElementById('text')).color, String(window.siteScript)])",
      -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* read = static_cast<Read*>(data);
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
          gchar* text = jsc_value_to_string(value);
          read->json = text;
          g_free(text);
          g_object_unref(value);
        }
        g_main_loop_quit(read->loop);
      },
      &read);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);

  // ["text","rgb(1, 2, 3)","ran"]: the fields hold no quotes of their own.
  Shown shown;
  std::string* fields[] = {&shown.text, &shown.color, &shown.script};
  size_t at = 0;
  for (std::string* field : fields) {
    const size_t open = read.json.find('"', at);
    const size_t close = read.json.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) break;
    *field = read.json.substr(open + 1, close - open - 1);
    at = close + 1;
  }
  return shown;
}

// One run of the reader's web context over `store` on the profile `identifier`, loading
// `paths` in turn.
std::vector<Shown> run_release(const site_store::AssetStore& store, const std::string& identifier,
                               const std::vector<std::string>& paths) {
  const site_store::SiteRequestHandler handler(store, kOrigin);
  RequestLog requests;
  shell::SiteProxyOptions options;
  options.app_host = "vellomira.localhost";
  options.on_site_request = [&requests](const std::string& url, int) {
    std::lock_guard lock(requests.mutex);
    ++requests.by_path[url];
  };
  auto proxy = shell::SiteProxyServer::start(handler, std::move(options));
  EXPECT_TRUE(proxy) << proxy.error().message;
  if (!proxy) return {};
  const shell::gtk::GObjectPtr<WebKitWebContext> context = shell::gtk::create_app_web_context(
      identifier, proxy.value()->proxy_url(), store.fingerprint());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);

  std::vector<Shown> shown;
  for (const std::string& path : paths) {
    const int before = requests.count(path);
    shown.push_back(load_and_read(WEBKIT_WEB_VIEW(view), path));
    shown.back().requests = requests.count(path) - before;
  }

  // A reader stays on a page a while; by then the network process has written the disk
  // cache, which is what a later start finds.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(2000, +[](gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);

  gtk_widget_destroy(window);  // the view goes first; the context follows at the end of this scope
  return shown;
}

TEST(ReleaseSwitch, TheFirstLoadAfterAnUpdateShowsTheChangedPage) {
  const site_store::AssetStore old_release = release("old lesson text");
  const site_store::AssetStore new_release = release("new lesson text");

  const std::vector<std::string> paths = {"/", kLessonPath, kLessonPath};
  const std::vector<Shown> before = run_release(old_release, "test.vellomira.release-switch", paths);
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[1].text, "old lesson text");
  for (const Shown& shown : before) {
    EXPECT_EQ(shown.color, "rgb(1, 2, 3)");
    EXPECT_EQ(shown.script, "ran");
  }
  const std::vector<Shown> after = run_release(new_release, "test.vellomira.release-switch", paths);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].text, "home");
  EXPECT_EQ(after[1].text, "new lesson text");  // the first load after the switch
  EXPECT_EQ(after[2].text, "new lesson text");
  for (const Shown& shown : after) {
    EXPECT_EQ(shown.color, "rgb(1, 2, 3)");
    EXPECT_EQ(shown.script, "ran");
  }
  // Only the current release's cache is kept.
  const std::filesystem::path caches = shell::gtk::profile_folder("test.vellomira.release-switch") + "/cache";
  EXPECT_TRUE(std::filesystem::exists(caches / new_release.fingerprint()));
  EXPECT_FALSE(std::filesystem::exists(caches / old_release.fingerprint()));
}

// The old release prefetched the second lesson and then showed it from its cache with no
// request; the new release's first load of that lesson shows the new one.
TEST(ReleaseSwitch, APrefetchedPageOfTheOldReleaseIsNeverShown) {
  const std::string profile = "test.vellomira.release-switch-prefetch";
  const site_store::AssetStore old_release = release("old lesson text");
  const site_store::AssetStore new_release = release("new lesson text");

  const std::vector<Shown> before = run_release(old_release, profile, {"/", kNextPath});
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[1].text, "next old lesson text");
  EXPECT_EQ(before[1].requests, 0) << "the prefetched page came from the cache";

  const std::vector<Shown> after = run_release(new_release, profile, {kNextPath});
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].text, "next new lesson text");
  EXPECT_EQ(after[0].requests, 1);
  EXPECT_EQ(after[0].color, "rgb(1, 2, 3)");
  EXPECT_EQ(after[0].script, "ran");
}

}  // namespace
}  // namespace vellomira

int main(int argc, char** argv) {
  // A profile folder of the test's own, under a fresh data home.
  gchar* made = g_dir_make_tmp("vellomira-release-switch-XXXXXX", nullptr);
  if (!made) return 2;
  const std::string folder = made;
  g_free(made);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(folder);
  return status;
}
