#include "shell/gtk/gtk_shell.h"

#include <future>
#include <thread>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/command_dispatch.h"
#include "shell/gtk/render_node.h"
#include "shell/gtk/save_dialog.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/window_appearance.h"
#include "shell/gtk/window_module.h"
#include "shell/gtk/window_handle.h"
#include "shell/gtk/window_settings.h"
#include "shell/site_proxy/speech_route.h"

namespace vellomira::shell::gtk {
namespace {

constexpr int kDefaultWidth = 800;  // windows that name no size (external pages)
constexpr int kDefaultHeight = 600;
constexpr char kLabelKey[] = "vellomira-window-label";
// A page whose process ends is shown again, unless it has ended this often in this time:
// then it would only end again, and the window says so instead of trying for ever.
constexpr std::size_t kMaxPageRestarts = 3;
constexpr gint64 kPageRestartWindowUs = 60 * G_USEC_PER_SEC;
// The page is shown again after 0.2 s, then 0.4 s, 0.8 s: starting its replacement at once
// lets a process that dies while it starts take the engine's process launcher (and the
// reader) with it, and a page that ends at once would otherwise be restarted in a tight loop.
constexpr guint kFirstPageRestartDelayMs = 200;

struct PageRestartDue {
  GtkShell* shell;
  std::string label;
};
constexpr char kPageEndedHtml[] =
    "<!DOCTYPE html><html lang=\"zh-CN\"><meta charset=\"utf-8\"><title>Vellomira</title>"
    "<body style=\"font-family:sans-serif;margin:3em;line-height:1.6\">"
    "<h1>页面意外停止</h1><p>这一页反复停止运行，请关闭后重新打开阅读器。</p></body></html>";

const std::string& label_of(gpointer object) {
  return *static_cast<const std::string*>(g_object_get_data(G_OBJECT(object), kLabelKey));
}

void set_label(gpointer object, const std::string& label) {
  g_object_set_data_full(G_OBJECT(object), kLabelKey, new std::string(label),
                         [](gpointer p) { delete static_cast<std::string*>(p); });
}

// A script run at each document start in the app origin's top frame only: a page of any
// other origin, or a frame inside a page, never sees what it holds.
WebKitUserScriptPtr app_origin_script(const std::string& app_origin, const std::string& source) {
  const std::string allowed = app_origin + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  return WebKitUserScriptPtr(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                                    nullptr));
}

// Settings every web view of the reader starts from.
GObjectPtr<WebKitSettings> new_web_settings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  if (!has_gpu_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  return settings;
}

}  // namespace

GtkShell::GtkShell(const Builder& builder, AppContext context)
    : context_(std::move(context)),
      plugins_(builder.plugins()),
      page_scripts_(builder.page_scripts()),
      load_observers_(builder.load_observers()),
      dialog_observer_(builder.dialog_observer()),
      https_proxy_for_tests_(builder.https_proxy_for_tests()),
      site_request_observer_for_tests_(builder.site_request_observer_for_tests()),
      command_handler_(builder.command_handler()),
      ui_thread_(std::this_thread::get_id()) {
  add_app_module(modules_, std::to_string(webkit_get_major_version()) + "." +
                               std::to_string(webkit_get_minor_version()) + "." +
                               std::to_string(webkit_get_micro_version()));
  add_path_module(modules_);
  add_event_module(modules_);
  add_resources_module(modules_);
  add_window_module(modules_, [this](const std::string& label) -> GtkWidget* {
    WindowRecord* record = find(label);
    return record ? record->window : nullptr;
  });
  bridge_sink_.admit = [this](const std::string& label, const CallHeader& header, PageLoad load) {
    // One web view per window, under the window's label.
    return admit_call(context_.permissions.get(), context_.config->app_origin, label, label, header, load);
  };
  bridge_sink_.deliver = [this](const std::string& label, std::string command, std::string caller_url,
                                std::string call_text, bool large, BridgeReply reply) {
    on_bridge_call(label, std::move(command), std::move(caller_url), std::move(call_text), large, std::move(reply));
  };
}

void GtkShell::on_bridge_call(const std::string& label, std::string command, std::string caller_url,
                              std::string call_text, bool large, BridgeReply reply) {
  if (!large) return run_bridge_call(label, parse_bridge_call(call_text, command, std::move(caller_url)), std::move(reply));
  // A large text is checked and parsed on a thread of its own, so the window keeps
  // answering; the page may have one such call at a time, so these threads are few.
  std::thread([weak = weak_from_this(), label, command = std::move(command), caller_url = std::move(caller_url),
               call_text = std::move(call_text), reply = std::move(reply)]() mutable {
    auto call = std::make_shared<Result<BridgeCall>>(parse_bridge_call(call_text, command, std::move(caller_url)));
    std::string().swap(call_text);
    post_to_ui_thread([weak, label, call, reply]() {
      if (auto self = weak.lock()) return self->run_bridge_call(label, std::move(*call), reply);
      reply(false, "the application has ended");
    });
  }).detach();
}

void GtkShell::run_bridge_call(const std::string& label, Result<BridgeCall> call, BridgeReply reply) {
  if (!call) return reply(false, call.error().message);
  Invocation invocation;
  invocation.command = std::move(call->command);
  invocation.arguments = std::move(call->arguments);
  invocation.window_label = label;
  invocation.webview_label = label;  // one web view per window, under the window's label
  invocation.origin = std::move(call->caller_url);
  invocation.reply = std::move(reply);
  dispatch_call(shared_from_this(), command_handler_, modules_, std::move(invocation));
}

ForwarderPolicy GtkShell::forwarder_policy(const std::string& label) const {
  ForwarderPolicy policy;
  policy.app_origin = std::string(context_.config->app_origin);
  if (const CommandPermissions* permissions = context_.permissions.get()) {
    policy.local = permissions->grants_any(label, label, true, policy.app_origin + "/");
    // Grants for other origins match their address, which only the host's own check reads.
    policy.remote = permissions->grants_other_origins(label, label);
  }
  return policy;
}

GtkShell::~GtkShell() = default;

Result<void> GtkShell::start() {
  Result<std::unique_ptr<WebEngine>> engine = WebEngine::start(context_, https_proxy_for_tests_, site_request_observer_for_tests_);
  if (!engine) return engine.error();
  engine_ = std::move(engine).value();
  const Application self = shared_from_this();
  for (const auto& plugin : plugins_) plugin->initialise(self);
  return {};
}

Result<void> GtkShell::create_configured_windows() {
  for (const config::WindowConfig& settings : context_.config->windows) {
    if (!settings.create) continue;
    if (Result<void> opened = open_app_window(settings); !opened) return opened;
  }
  // Asked once the first navigation is under way, and answered on the main loop: asking
  // starts a thread (and, with no session bus, a try at launching one) that would slow the
  // window's creation. A scheme that arrives once the page exists reaches it through
  // WebKitGTK, a screen reader through tell_screen_reader.
  appearance_ = DesktopAppearanceWatcher::start(apply_desktop_appearance);
  screen_reader_ = ScreenReaderWatcher::start([this](bool enabled) { on_screen_reader_changed(enabled); });
  return {};
}

std::string GtkShell::start_address(const config::WindowConfig& settings) const {
  const std::string url(settings.url);
  if (url.find("://") != std::string::npos) return url;
  // The home page opens at the bare origin root; the site answers "/" with index.html.
  std::string origin(context_.config->app_origin);
  if (url.empty() || url == "index.html" || url == "/") return origin + "/";
  return origin + (url.front() == '/' ? "" : "/") + url;
}

Result<void> GtkShell::open_app_window(const config::WindowConfig& settings) {
  const std::string label(settings.label);
  if (window_exists(label)) return Error{"a window labelled `" + label + "` already exists"};
  if (!engine_) return Error{"the application has ended"};

  // Each window gets its own content manager: the page-to-host channel attaches there.
  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  install_page_bridge(content.get(), label, forwarder_policy(label), page_scripts_, &bridge_sink_);
  webkit_user_content_manager_add_script(
      content.get(),
      app_origin_script(std::string(context_.config->app_origin), voice_token_script(engine_->voice_token())).get());
  const GObjectPtr<WebKitSettings> web_settings = new_web_settings();
  webkit_settings_set_enable_javascript(web_settings.get(), !settings.javascript_disabled);
  webkit_settings_set_enable_developer_extras(web_settings.get(), settings.devtools.value_or(false));
  if (settings.user_agent) {
    webkit_settings_set_user_agent(web_settings.get(), std::string(*settings.user_agent).c_str());
  }
  // WebKitGTK binds no zoom keys of its own, so `zoom_hotkeys_enabled` off needs nothing here.

  // The view takes its own references to the context, the content manager and the settings.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine_->app_context(),
                                            "user-content-manager", content.get(), "settings", web_settings.get(),
                                            nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_settings(GTK_WINDOW(window), settings, context_.config->window_icon);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  WindowRecord* record = add_window(label, window, view);
  tell_screen_reader(*record, screen_reader_ && screen_reader_->enabled());

  webkit_web_view_load_uri(view, start_address(settings).c_str());
  if (settings.visible) {
    gtk_widget_show_all(window);
    if (settings.focus) gtk_window_present(GTK_WINDOW(window));
  } else {
    gtk_widget_show(GTK_WIDGET(view));
  }
  return {};
}

Result<void> GtkShell::open_external_now(const std::string& label, const std::string& url) {
  if (window_exists(label)) return Error{"a window labelled `" + label + "` already exists"};
  if (!engine_) return Error{"the application has ended"};

  // The bridge is there as in every window of the app; the grant table allows it nothing.
  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  install_page_bridge(content.get(), label, forwarder_policy(label), {}, &bridge_sink_);
  const GObjectPtr<WebKitSettings> web_settings = new_web_settings();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine_->external_context(),
                                            "user-content-manager", content.get(), "settings", web_settings.get(),
                                            nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kDefaultWidth, kDefaultHeight);
  // With no title of its own, the window shows its page's title.
  g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer window) {
                     const char* title = webkit_web_view_get_title(view);
                     gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
                   }),
                   window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  add_window(label, window, view);
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
  return {};
}

GtkShell::WindowRecord* GtkShell::add_window(const std::string& label, GtkWidget* window, WebKitWebView* view) {
  auto record = std::make_unique<WindowRecord>();
  record->label = label;
  record->window = window;
  record->view = view;
  set_label(window, label);
  set_label(view, label);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  if (dialog_observer_) g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), this);
  std::lock_guard lock(windows_mutex_);
  WindowRecord* raw = record.get();
  windows_.emplace(label, std::move(record));
  return raw;
}

GtkShell::WindowRecord* GtkShell::find(const std::string& label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool GtkShell::window_exists(const std::string& label) const {
  std::lock_guard lock(windows_mutex_);
  return windows_.count(label) != 0;
}

std::vector<std::string> GtkShell::window_labels() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, record] : windows_) labels.push_back(label);
  return labels;
}

// Later documents get the state from their content manager's script; the page showing now
// is told at once, if it is one of the app's (its top frame, as the script would be).
void GtkShell::tell_screen_reader(WindowRecord& record, bool enabled) {
  const std::string app_origin(context_.config->app_origin);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(record.view);
  const bool told_before = record.screen_reader_script != nullptr;
  if (told_before) webkit_user_content_manager_remove_script(content, record.screen_reader_script.get());
  record.screen_reader_script = app_origin_script(app_origin, screen_reader_script(enabled));
  webkit_user_content_manager_add_script(content, record.screen_reader_script.get());
  const char* uri = webkit_web_view_get_uri(record.view);
  if (!told_before || !uri || std::string_view(uri).rfind(app_origin + "/", 0) != 0) return;
  const std::string script = screen_reader_script(enabled);
  webkit_web_view_evaluate_javascript(record.view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::on_screen_reader_changed(bool enabled) {
  for (const std::string& label : window_labels()) {
    WindowRecord* record = find(label);
    if (record && record->screen_reader_script) tell_screen_reader(*record, enabled);
  }
}

void GtkShell::close_all_now() {
  for (const std::string& label : window_labels()) close_now(label);
  if (!has_windows()) {
    appearance_.reset();
    screen_reader_.reset();
  }
}

void GtkShell::clean_up_before_exit() {
  // Closing the windows lets their web views write out what they hold (local storage); the
  // last one releases the web contexts and the proxy.
  auto self = shared_from_this();
  if (std::this_thread::get_id() == ui_thread_) return self->close_all_now();
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  post_to_ui_thread([self, done] {
    self->close_all_now();
    done->set_value();
  });
  finished.wait_for(std::chrono::seconds(5));
}

bool GtkShell::has_windows() const {
  std::lock_guard lock(windows_mutex_);
  return !windows_.empty();
}

Window GtkShell::get_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  return std::make_shared<GtkWindowHandle>(shared_from_this(), std::string(label));
}

Result<void> GtkShell::create_external_window(std::string label, std::string url) {
  auto self = shared_from_this();
  if (std::this_thread::get_id() == ui_thread_) return self->open_external_now(label, url);
  auto done = std::make_shared<std::promise<Result<void>>>();
  std::future<Result<void>> result = done->get_future();
  post_to_ui_thread([self, done, label = std::move(label), url = std::move(url)] {
    done->set_value(self->open_external_now(label, url));
  });
  return result.get();
}

void GtkShell::save_with_dialog(std::string label, std::string title, std::string suggested_name, std::string bytes,
                                SaveDone done) {
  auto self = shared_from_this();
  post_to_ui_thread([self, label = std::move(label), title = std::move(title), name = std::move(suggested_name),
                     bytes = std::move(bytes), done = std::move(done)]() mutable {
    WindowRecord* record = self->find(label);
    if (!record) return done(Error{"窗口不存在"});
    run_save_dialog(GTK_WINDOW(record->window), title, name, std::move(bytes), std::move(done));
  });
}

std::shared_ptr<Plugin> GtkShell::plugin(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name) return plugin;
  }
  return nullptr;
}

void GtkShell::evaluate_now(const std::string& label, std::string script) {
  WindowRecord* record = find(label);
  if (!record) return;
  if (!record->first_page_committed) {
    record->pending.push_back(std::move(script));
    return;
  }
  webkit_web_view_evaluate_javascript(record->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::evaluate_function_now(const std::string& label, const std::string& body,
                                     WindowHandle::ScriptResult done) {
  WindowRecord* record = find(label);
  if (!record) {
    done(false, "window `" + label + "` no longer exists");
    return;
  }
  auto* callback = new WindowHandle::ScriptResult(std::move(done));
  webkit_web_view_call_async_javascript_function(
      record->view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<WindowHandle::ScriptResult> done(static_cast<WindowHandle::ScriptResult*>(data));
        GError* raw_error = nullptr;
        const GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
        const GErrorPtr error(raw_error);
        if (!value) return (*done)(false, error ? error->message : "script failed");
        const GCharPtr json(jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
        (*done)(true, json ? json.get() : "null");
      },
      callback);
}

void GtkShell::present_main_window() {
  if (WindowRecord* record = find("main")) gtk_window_present(GTK_WINDOW(record->window));
}

void GtkShell::close_now(const std::string& label) {
  if (WindowRecord* record = find(label)) gtk_widget_destroy(record->window);
}

void GtkShell::run_callback_now(const std::string& label, std::int64_t id, const nlohmann::ordered_json& payload) {
  if (WindowRecord* record = find(label)) run_page_callback(record->view, id, payload);
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  const std::string& label = label_of(view);
  if (event == WEBKIT_LOAD_COMMITTED) {
    shell->events_.forget_window(label);  // the old document's listeners went with it
    WindowRecord* record = shell->find(label);
    if (record && !record->first_page_committed) {
      record->first_page_committed = true;
      std::vector<std::string> pending = std::move(record->pending);
      for (std::string& script : pending) shell->evaluate_now(label, std::move(script));
    }
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    for (const LoadObserver& observer : shell->load_observers_) observer(label, uri ? uri : "");
  }
}

void GtkShell::on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// The web engine's page process crashed or was stopped for its memory: the window would
// stay blank. The page is shown again, as it was; one that keeps ending gets a notice.
void GtkShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                         gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the reader's own doing
  auto* shell = static_cast<GtkShell*>(data);
  WindowRecord* record = shell->find(label_of(view));
  if (!record) return;
  const gint64 now = g_get_monotonic_time();
  auto& restarts = record->page_process_restarts;
  std::erase_if(restarts, [now](gint64 at) { return now - at > kPageRestartWindowUs; });
  if (restarts.size() >= kMaxPageRestarts) {
    if (record->page_restart_timer != 0) g_source_remove(std::exchange(record->page_restart_timer, 0));
    webkit_web_view_load_html(view, kPageEndedHtml, nullptr);
    return;
  }
  restarts.push_back(now);
  if (record->page_restart_timer != 0) return;  // already waiting to show it again
  record->page_restart_timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kFirstPageRestartDelayMs << (restarts.size() - 1), on_page_restart_due,
      new PageRestartDue{shell, record->label}, [](gpointer due) { delete static_cast<PageRestartDue*>(due); });
}

gboolean GtkShell::on_page_restart_due(gpointer data) {
  const auto* due = static_cast<const PageRestartDue*>(data);
  // The window's destroy handler removes this timer, so the record is still there.
  if (WindowRecord* record = due->shell->find(due->label)) {
    record->page_restart_timer = 0;
    webkit_web_view_reload(record->view);
  }
  return G_SOURCE_REMOVE;
}

gboolean GtkShell::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const char* message = webkit_script_dialog_get_message(dialog);
  const std::optional<bool> answer = shell->dialog_observer_(
      label_of(view), type == WEBKIT_SCRIPT_DIALOG_ALERT ? "alert" : "confirm", message ? message : "");
  if (!answer) return FALSE;
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, *answer);
  return TRUE;
}

void GtkShell::on_window_destroy(GtkWidget* window, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  const std::string label = label_of(window);
  bool last = false;
  {
    std::lock_guard lock(shell->windows_mutex_);
    if (auto it = shell->windows_.find(label); it != shell->windows_.end() && it->second->page_restart_timer != 0) {
      g_source_remove(it->second->page_restart_timer);
    }
    shell->windows_.erase(label);
    last = shell->windows_.empty();
  }
  shell->events_.forget_window(label);
  if (!last) return;
  // The event loop ends when the last window has closed, and nothing is left to show: the
  // engine goes now, on this thread. The closing view holds its own reference to its context.
  if (gtk_main_level() > 0) gtk_main_quit();
  shell->engine_.reset();
  shell->appearance_.reset();
  shell->screen_reader_.reset();
}

}  // namespace vellomira::shell::gtk
