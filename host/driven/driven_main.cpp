// vellomira-driven: the reader exactly as shipped, plus a line-based control channel on
// standard input and output for window tests. Not installed, never shipped.
//
// Protocol (one line per message, UTF-8, stdout flushed after every line):
//   out  load-finished <uri> <ms>                 window `main` finished loading a document;
//                                                 <ms> = milliseconds since main() began
//   out  window-load-finished <label> <uri> <ms>  the same for any other window
//   in   <javascript>                             run as the body of an async function in the
//                                                 current document of `main` ("return x" gives
//                                                 the value; promises are awaited)
//   out  result <n> <json>                        the value of input line <n> (1-based, every
//                                                 input line counts), JSON on one line; null
//                                                 for undefined
//   out  error <n> <message>                      the script threw, or the command failed
//   in   :in <label> <javascript>                 the same in the window <label>
//   in   :script <label> <javascript>             queues <javascript> with the same operation the
//                                                 setup hook uses (no value comes back); sent
//                                                 at once after launch, it lands in the first page
//   in   :open-external <url>                     opens the window `external` on <url>
//   in   :close <label>                           closes one window
//   in   :quit                                    closes every window; the app then ends with 0
//   in   :ping                                    answered at once on the UI thread (null): its
//                                                 round trip is how long the UI takes to answer
//   in   :dialogs accept|cancel|show              answers the pages' alert and confirm dialogs from
//                                                 now on (OK, Cancel), or lets the web view show them
//   out  dialog <label> <alert|confirm> <json> <ms> a dialog the page opened, its message as JSON
//   out  site-request <url> <status> <ms>         the app origin's proxy answered a request of the
//                                                 web view's (a copy from the web view's cache
//                                                 makes none)
// Environment (set by the window tests): VELLOMIRA_TEST_UPDATER_SECTION replaces the compiled-in
// `updater` settings (JSON); VELLOMIRA_TEST_TRUST_ANCHORS names a PEM bundle to trust;
// VELLOMIRA_TEST_HTTPS_PROXY ("http://127.0.0.1:PORT") carries the pages' HTTPS requests, so
// that a closed loopback port leaves every remote service (the speech endpoints) out of reach;
// VELLOMIRA_TEST_PAGE_SCRIPT is added to every page before the page's own scripts (for tests
// that must act before a page's load event); VELLOMIRA_TEST_SEVERAL_READERS=1 lets this reader
// run beside another of the same user on the same session bus (otherwise a second start only
// presents the first one's window and ends with 0).
// End of input is ignored, so the app keeps running until its windows close.

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "host/startup/run_application.h"
#include "updater/test_overrides.h"

namespace {

using namespace vellomira;
using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

long long ms_since_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count();
}

void emit(const std::string& line) {
  std::string one_line = line;
  for (char& c : one_line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stdout, "%s\n", one_line.c_str());
  std::fflush(stdout);
}

class ControlChannel final : public shell::Plugin {
 public:
  std::string_view name() const override { return "test-control"; }

  void initialise(const shell::Application& app) override {
    app_ = app;
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, this);
    g_io_channel_unref(input);
  }

  void on_load_finished(const std::string& label, const std::string& uri) {
    const std::string ms = std::to_string(ms_since_start());
    if (label == "main") {
      emit("load-finished " + uri + " " + ms);
    } else {
      emit("window-load-finished " + label + " " + uri + " " + ms);
    }
  }

 private:
  static gboolean on_input(GIOChannel* input, GIOCondition, gpointer data) {
    gchar* line = nullptr;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(input, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line) {
      std::string text(line, length);
      g_free(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      static_cast<ControlChannel*>(data)->run_line(text);
      return G_SOURCE_CONTINUE;
    }
    g_free(line);
    return status == G_IO_STATUS_AGAIN ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  void run_line(const std::string& text) {
    const std::string n = std::to_string(++line_number_);
    auto split = [](const std::string& s) {
      const std::size_t space = s.find(' ');
      return space == std::string::npos ? std::pair{s, std::string()} : std::pair{s.substr(0, space), s.substr(space + 1)};
    };
    if (text.rfind(':', 0) != 0) {
      evaluate("main", text, n);
      return;
    }
    auto [command, rest] = split(text);
    if (command == ":in") {
      auto [label, body] = split(rest);
      evaluate(label, body, n);
    } else if (command == ":script") {
      auto [label, script] = split(rest);
      shell::Window window = app_->get_window(label);
      const Result<void> queued = window ? window->evaluate_script(script) : Error{"no window labelled " + label};
      emit(queued ? "result " + n + " null" : "error " + n + " " + queued.error().message);
    } else if (command == ":open-external") {
      const Result<void> opened = app_->create_external_window("external", rest);
      emit(opened ? "result " + n + " null" : "error " + n + " " + opened.error().message);
    } else if (command == ":close") {
      if (shell::Window window = app_->get_window(rest)) {
        window->close();
        emit("result " + n + " null");
      } else {
        emit("error " + n + " no window labelled " + rest);
      }
    } else if (command == ":dialogs") {
      if (rest != "accept" && rest != "cancel" && rest != "show") return emit("error " + n + " unknown policy " + rest);
      dialog_policy_ = rest;
      emit("result " + n + " null");
    } else if (command == ":ping") {
      emit("result " + n + " null");  // answered on the UI thread: how long it waits shows how busy that is
    } else if (command == ":quit") {
      emit("result " + n + " null");
      for (const char* label : {"main", "external"}) {
        if (shell::Window window = app_->get_window(label)) window->close();
      }
    } else {
      emit("error " + n + " unknown command " + command);
    }
  }

  void evaluate(const std::string& label, const std::string& body, const std::string& n) {
    shell::Window window = app_->get_window(label);
    if (!window) {
      emit("error " + n + " no window labelled " + label);
      return;
    }
    window->evaluate_function(body, [n](bool ok, const std::string& value) {
      emit((ok ? "result " : "error ") + n + " " + value);
    });
  }

  shell::Application app_;
  unsigned long line_number_ = 0;

 public:
  std::string dialog_policy_ = "accept";
};

}  // namespace

int main(int argc, char** argv) {
  auto channel = std::make_shared<ControlChannel>();
  host::RunOptions options;
  options.process_args.assign(argv, argv + argc);
  // Update tests point the facility at their own HTTPS server and key; set before any thread starts.
  updater::TestOverrides overrides;
  if (const char* section = std::getenv("VELLOMIRA_TEST_UPDATER_SECTION")) overrides.updater_section_json = section;
  if (const char* bundle = std::getenv("VELLOMIRA_TEST_TRUST_ANCHORS")) overrides.trust_anchors = bundle;
  updater::set_test_overrides(std::move(overrides));
  // Read-aloud tests send the pages' HTTPS requests to a proxy of theirs (a closed port).
  const char* https_proxy = std::getenv("VELLOMIRA_TEST_HTTPS_PROXY");
  const char* page_script = std::getenv("VELLOMIRA_TEST_PAGE_SCRIPT");
  const char* several = std::getenv("VELLOMIRA_TEST_SEVERAL_READERS");
  const bool single_instance = !several || std::string(several) != "1";
  options.extend_builder = [channel, https_proxy, page_script, single_instance](shell::Builder& builder) {
    builder.register_plugin(channel);
    builder.set_single_instance(single_instance);
    if (page_script) builder.add_page_script(page_script);
    if (https_proxy) builder.set_https_proxy_for_tests(https_proxy);
    builder.set_site_request_observer_for_tests([](const std::string& url, int status) {
      emit("site-request " + url + " " + std::to_string(status) + " " + std::to_string(ms_since_start()));
    });
    builder.add_load_observer(
        [channel](const std::string& label, const std::string& uri) { channel->on_load_finished(label, uri); });
    builder.set_dialog_observer([channel](const std::string& label, const std::string& kind,
                                          const std::string& message) -> std::optional<bool> {
      emit("dialog " + label + " " + kind + " " + nlohmann::json(message).dump(-1, ' ', true) + " " +
           std::to_string(ms_since_start()));
      if (channel->dialog_policy_ == "show") return std::nullopt;
      return channel->dialog_policy_ == "accept";
    });
  };
  return host::run_application(options);
}
