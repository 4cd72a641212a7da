// The window shell: windows with an embedded web view, as the host uses them. This header
// knows nothing of GTK; shell/gtk implements it with GTK 3 and WebKitGTK.
//
// Handles (Application, Window) are cheap shared pointers: clone them freely and use them
// from any thread. Work that must happen on the UI thread is carried there by the shell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/app_context.h"

namespace vellomira::shell {

class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual const std::string& label() const = 0;
  // Queues `script` for the window's current document and returns at once. While the
  // window's first page has not yet replaced the initial blank document, the script waits
  // for that page. Fails only when the window no longer exists.
  virtual Result<void> evaluate_script(std::string script) const = 0;
  // Runs `function_body` as the body of an async function in the current document (so
  // `return await ...` works) and calls `done` on the UI thread with the returned value as
  // JSON text ("null" for undefined), or with an error text.
  using ScriptResult = std::function<void(bool ok, const std::string& json_or_error)>;
  virtual void evaluate_function(std::string function_body, ScriptResult done) const = 0;
  // Closes the window as if the user had (queued to the UI thread).
  virtual void close() const = 0;
  // Calls the page's registered callback `callback_id` with `payload` (queued to the UI
  // thread). The value is handed to the page as a function argument, never as script text.
  virtual void run_callback(std::int64_t callback_id, nlohmann::ordered_json payload) const = 0;
};
using Window = std::shared_ptr<const WindowHandle>;

class Plugin;
class EventHub;
struct Invocation;
class ResourceTable;

class ApplicationHandle {
 public:
  virtual ~ApplicationHandle() = default;
  // The open window with this label, or nullptr.
  virtual Window get_window(std::string_view label) = 0;
  // Opens a new top-level window labelled `label` on an external address. Its web view
  // has its own ephemeral storage and the system's proxy settings: it can reach neither
  // the app origin nor the reader's storage. Waits for the UI thread when called elsewhere.
  virtual Result<void> create_external_window(std::string label, std::string url) = 0;
  // A registered plugin by name, or nullptr.
  virtual std::shared_ptr<Plugin> plugin(std::string_view name) const = 0;
  virtual const AppContext& context() const = 0;
  // Labels of the open windows.
  virtual std::vector<std::string> window_labels() const = 0;
  // Page event listeners of every window, and the resources pages hold by id.
  virtual EventHub& events() = 0;
  virtual ResourceTable& resources() = 0;
  // The one way a page's file reaches the disk: a native save dialog over window `label`
  // proposes `suggested_name` in the user's Documents (or Downloads) folder; the chosen file
  // is written durably. `done` is called on the UI thread with the path written, nothing
  // when the user cancelled, or the error. Shells without dialogs refuse.
  using SaveDone = std::function<void(Result<std::optional<std::string>>)>;
  virtual void save_with_dialog(std::string label, std::string title, std::string suggested_name, std::string bytes,
                                SaveDone done) {
    (void)label, (void)title, (void)suggested_name, (void)bytes;
    done(Error{"no save dialog in this shell"});
  }
  // Releases what the shell holds, as on a normal exit, before the process ends without
  // returning to the event loop (the installer hand-off).
  virtual void clean_up_before_exit() = 0;
};
using Application = std::shared_ptr<ApplicationHandle>;

// Something registered with the builder, initialised before any window exists.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual void initialise(const Application& app) = 0;
  // A granted "plugin:<name>|<command>" call. Returns false for a command it does not offer.
  virtual bool invoke(const Application&, std::string_view /*command*/, Invocation& /*call*/) {
    return false;
  }
};

// One page-to-host call.
struct Invocation {
  std::string command;
  nlohmann::ordered_json arguments;  // an object of named arguments
  std::string window_label;
  std::string webview_label;
  std::string origin;  // the calling page's address
  // Settles the call: ok with a JSON value, or rejected with a JSON value. Callable from
  // any thread; only the first call counts.
  std::function<void(bool ok, nlohmann::ordered_json value)> reply;

  void resolve(nlohmann::ordered_json value) const { reply(true, std::move(value)); }
  void reject(std::string message) const { reply(false, std::move(message)); }
};

// Returns true when it took the call (and will reply), false when it knows no such command.
using CommandHandler = std::function<bool(const Application&, Invocation&)>;
// Runs once, on the UI thread, after the configured windows exist.
using SetupHook = std::function<Result<void>(const Application&)>;
// Told, on the UI thread, of a page's alert or confirm dialog. Returns the answer (true:
// OK) to handle the dialog itself, or nothing to let the web view show it.
using DialogObserver = std::function<std::optional<bool>(const std::string& window_label, const std::string& kind,
                                                         const std::string& message)>;
// Told, on one of the app origin's threads, of a request for the app origin (its absolute
// URL) and the status it was answered with.
using SiteRequestObserver = std::function<void(const std::string& url, int status)>;
// Told, on the UI thread, whenever a window finishes loading a document.
using LoadObserver = std::function<void(const std::string& window_label, const std::string& uri)>;

class Builder {
 public:
  Builder& register_plugin(std::shared_ptr<Plugin> plugin);
  Builder& set_command_handler(CommandHandler handler);
  Builder& set_setup_hook(SetupHook hook);
  // Added to every page of the application's windows, before the page's own scripts.
  Builder& add_page_script(std::string source);
  Builder& add_load_observer(LoadObserver observer);
  // On by default: a start while a reader of this user runs presents that reader's window
  // and ends. Off only for tests that run several readers on one session bus on purpose.
  Builder& set_single_instance(bool single);
  // Test builds: answers the pages' dialogs.
  Builder& set_dialog_observer(DialogObserver observer);
  // Test builds: the app's pages reach HTTPS addresses through this proxy
  // ("http://127.0.0.1:PORT"); a closed loopback port makes every remote host unreachable.
  Builder& set_https_proxy_for_tests(std::string proxy_url);
  // Test builds: told of every request that reaches the app origin (on the proxy's threads).
  Builder& set_site_request_observer_for_tests(SiteRequestObserver observer);

  // Builds the application, initialises the plugins, starts the event loop, creates the
  // windows that `context` declares, calls the setup hook, then dispatches events until
  // the last window has closed. Returns an error only if building or starting fails.
  Result<void> run(AppContext context);

  const std::vector<std::shared_ptr<Plugin>>& plugins() const { return plugins_; }
  const CommandHandler& command_handler() const { return command_handler_; }
  const SetupHook& setup_hook() const { return setup_hook_; }
  const std::vector<std::string>& page_scripts() const { return page_scripts_; }
  const std::vector<LoadObserver>& load_observers() const { return load_observers_; }
  const DialogObserver& dialog_observer() const { return dialog_observer_; }
  bool single_instance() const { return single_instance_; }
  const std::string& https_proxy_for_tests() const { return https_proxy_for_tests_; }
  const SiteRequestObserver& site_request_observer_for_tests() const { return site_request_observer_for_tests_; }

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
  CommandHandler command_handler_;
  SetupHook setup_hook_;
  std::vector<std::string> page_scripts_;
  std::vector<LoadObserver> load_observers_;
  DialogObserver dialog_observer_;
  bool single_instance_ = true;
  std::string https_proxy_for_tests_;
  SiteRequestObserver site_request_observer_for_tests_;
};

}  // namespace vellomira::shell
