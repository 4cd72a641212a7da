// The GTK 3 + WebKitGTK window shell: owns the windows and, while any is open, the web
// engine they stand on (the web contexts and the app-origin proxy).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/desktop_appearance.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/screen_reader.h"
#include "shell/gtk/web_engine.h"
#include "shell/modules/platform_modules.h"
#include "shell/window_shell.h"

namespace vellomira::shell::gtk {

class GtkShell final : public ApplicationHandle, public std::enable_shared_from_this<GtkShell> {
 public:
  GtkShell(const Builder& builder, AppContext context);
  ~GtkShell() override;

  // UI thread, after gtk_init: starts the web engine and initialises the plugins.
  Result<void> start();
  // UI thread: creates every window the configuration marks `create`.
  Result<void> create_configured_windows();
  // UI thread: closes every open window; the last one takes the web engine with it.
  void close_all_now();
  bool has_windows() const;

  Window get_window(std::string_view label) override;
  Result<void> create_external_window(std::string label, std::string url) override;
  std::shared_ptr<Plugin> plugin(std::string_view name) const override;
  const AppContext& context() const override { return context_; }
  std::vector<std::string> window_labels() const override;
  EventHub& events() override { return events_; }
  ResourceTable& resources() override { return resources_; }
  void clean_up_before_exit() override;
  void save_with_dialog(std::string label, std::string title, std::string suggested_name, std::string bytes,
                        SaveDone done) override;

  // UI-thread halves of the window handle's operations.
  void evaluate_now(const std::string& label, std::string script);
  void evaluate_function_now(const std::string& label, const std::string& body, WindowHandle::ScriptResult done);
  void close_now(const std::string& label);
  void run_callback_now(const std::string& label, std::int64_t id, const nlohmann::ordered_json& payload);
  bool window_exists(const std::string& label) const;
  // UI thread: brings the window `main` to the front (a second start of the reader asked).
  void present_main_window();

 private:
  struct WindowRecord {
    std::string label;
    // Borrowed: GTK owns a top-level window until it is destroyed, and the window owns its
    // view. The record is dropped on the window's destroy signal.
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool first_page_committed = false;     // the initial blank document has been replaced
    std::vector<std::string> pending;      // scripts waiting for that first page
    // An app window's script telling its pages whether a screen reader runs (none in
    // windows on external addresses); replaced when that changes.
    WebKitUserScriptPtr screen_reader_script;
    // When the page's process last ended abnormally and the page was shown again, for
    // telling a page that keeps ending it from one that ended once.
    std::vector<gint64> page_process_restarts;
    guint page_restart_timer = 0;  // the pending show-again after such an end, if any
  };

  Result<void> open_app_window(const config::WindowConfig& settings);
  Result<void> open_external_now(const std::string& label, const std::string& url);
  WindowRecord* add_window(const std::string& label, GtkWidget* window, WebKitWebView* view);
  WindowRecord* find(const std::string& label);
  std::string start_address(const config::WindowConfig& settings) const;
  void tell_screen_reader(WindowRecord& record, bool enabled);
  void on_screen_reader_changed(bool enabled);
  // A call the page bridge admitted: parsed here, or on a worker when `large`, then run.
  void on_bridge_call(const std::string& label, std::string command, std::string caller_url, std::string call_text,
                      bool large, BridgeReply reply);
  void run_bridge_call(const std::string& label, Result<BridgeCall> call, BridgeReply reply);
  // What the bridge tells the forwarder of window `label`.
  ForwarderPolicy forwarder_policy(const std::string& label) const;

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer shell);
  static void on_view_close(WebKitWebView* view, gpointer window);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer shell);
  static gboolean on_page_restart_due(gpointer data);
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer shell);
  static void on_window_destroy(GtkWidget* window, gpointer shell);

  AppContext context_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  std::vector<std::string> page_scripts_;
  std::vector<LoadObserver> load_observers_;
  DialogObserver dialog_observer_;
  std::string https_proxy_for_tests_;
  SiteRequestObserver site_request_observer_for_tests_;
  CommandHandler command_handler_;
  PlatformModules modules_;
  BridgeMessageSink bridge_sink_;
  EventHub events_;
  ResourceTable resources_;
  std::thread::id ui_thread_;

  // UI thread only. Released when the last window has closed, on the UI thread: the shell
  // itself may live on in detached tasks and end on another thread.
  std::unique_ptr<WebEngine> engine_;
  // Follows the desktop's dark/light and contrast choice; goes with the engine.
  std::unique_ptr<DesktopAppearanceWatcher> appearance_;
  // Follows whether a screen reader runs, for the app's pages; goes with the engine.
  std::unique_ptr<ScreenReaderWatcher> screen_reader_;

  // Written on the UI thread; read from any thread by get_window.
  mutable std::mutex windows_mutex_;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows_;
};

}  // namespace vellomira::shell::gtk
