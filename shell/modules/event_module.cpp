/*
 * Lets pages exchange events through the application's event hub, and close entries of its
 * resource table. listen registers a page's handler id under an event name and answers with an
 * event id, which unlisten takes back. emit and emit_to ask the hub for the matching listeners and
 * run each one's handler in its own window. Arguments are checked before the hub or table is
 * touched, so a bad one rejects the call without effect.
 */
#include "shell/bridge/bridge_call.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/resource_table.h"
#include "shell/modules/platform_modules.h"

namespace vellomira::shell {
namespace {

using json = nlohmann::ordered_json;

// A missing or wrongly typed name passes through with string_argument's own error; the character
// check applies only to a name that was read.
Result<std::string> event_name(const Invocation& call) {
  auto name = string_argument(call, "event");
  if (name && !is_valid_event_name(name.value())) {
    return Error{invalid_arguments_message(
        "listen", "event", "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")};
  }
  return name;
}

// Hands the event to every listener that hears it, each in its own window's page.
void deliver(const Application& app, const std::string& event, const json& payload,
             std::optional<std::string_view> only_window) {
  for (const EventHub::Listener& listener : app->events().listeners_of(event, only_window)) {
    // A listener whose window can no longer be found is skipped, and the rest still receive the
    // event.
    if (Window window = app->get_window(listener.window_label)) {
      window->run_callback(listener.handler_id, json{{"event", event}, {"id", listener.event_id}, {"payload", payload}});
    }
  }
}

}  // namespace

void add_event_module(PlatformModules& modules) {
  modules["plugin:event|listen"] = [](const Application& app, Invocation& call) {
    auto name = event_name(call);
    if (!name) return call.reject(name.error().message);
    auto handler = integer_argument(call, "handler");
    if (!handler) return call.reject(handler.error().message);
    // No id comes back when the page already holds its maximum number of listeners.
    const std::optional<std::int64_t> id = app->events().listen(call.window_label, name.value(), handler.value());
    if (!id) {
      return call.reject("Too many event listeners in this page: at most " + std::to_string(kMaxListenersPerWindow));
    }
    call.resolve(*id);
  };
  modules["plugin:event|unlisten"] = [](const Application& app, Invocation& call) {
    auto id = integer_argument(call, "eventId");
    if (!id) return call.reject(id.error().message);
    // The result is null whether or not the id was registered; a page gets no sign of an unknown
    // one.
    app->events().unlisten(call.window_label, id.value());
    call.resolve(nullptr);
  };
  modules["plugin:event|emit"] = [](const Application& app, Invocation& call) {
    auto name = event_name(call);
    if (!name) return call.reject(name.error().message);
    // An event sent without a payload arrives with null. std::nullopt puts no limit on the window.
    deliver(app, name.value(), call.arguments.value("payload", json()), std::nullopt);
    call.resolve(nullptr);
  };
  modules["plugin:event|emit_to"] = [](const Application& app, Invocation& call) {
    auto name = event_name(call);
    if (!name) return call.reject(name.error().message);
    // The target: a window label, or an object naming one.
    const json target = call.arguments.value("target", json());
    // "main" and {"label": "main"} select the same window. The string must outlive deliver(),
    // which receives only a view of it.
    std::string label;
    if (target.is_string()) {
      label = target.get<std::string>();
    } else if (target.is_object() && target.contains("label") && target["label"].is_string()) {
      label = target["label"].get<std::string>();
    } else {
      return call.reject(invalid_arguments_message("emit_to", "target", "expected a window label"));
    }
    deliver(app, name.value(), call.arguments.value("payload", json()), label);
    call.resolve(nullptr);
  };
}

void add_resources_module(PlatformModules& modules) {
  modules["plugin:resources|close"] = [](const Application& app, Invocation& call) {
    auto rid = integer_argument(call, "rid");
    if (!rid) return call.reject(rid.error().message);
    // Unlike unlisten, an id that cannot be closed is an error here.
    if (!app->resources().close(rid.value())) return call.reject("resource id " + std::to_string(rid.value()) + " is invalid");
    call.resolve(nullptr);
  };
}

}  // namespace vellomira::shell
