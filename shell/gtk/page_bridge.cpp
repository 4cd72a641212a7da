/*
 * Connects a page's script messages to the application and carries the answers back.
 * install_page_bridge puts the forwarder script in its own world and the other scripts in the
 * page's world, then routes messages to on_message. That checks the message's header fields, asks
 * the sink's admit, and only then reads the call text and gives it to deliver. The reply travels
 * in a shared PendingReply, which counts as waiting in PageCalls until its last holder lets go.
 * run_page_callback goes the other way, from the application into the page.
 */
#include "shell/gtk/page_bridge.h"

#include <atomic>
#include <memory>
#include <optional>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/page_scripts.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/ui_thread.h"

namespace vellomira::shell::gtk {
namespace {

// What one window's page has waiting for an answer. Touched on the UI thread only.
struct PageCalls {
  std::size_t in_flight = 0;
  // One flag stands for large calls and the release of a large one clears it, so it is exact only
  // while admit lets through one at a time.
  bool large_in_flight = false;
};

struct HandlerData {
  std::string window_label;
  const BridgeMessageSink* sink;
  // Shared with the pending replies, so the counters outlive this struct when an answer comes
  // after the content manager is gone.
  std::shared_ptr<PageCalls> calls = std::make_shared<PageCalls>();
};

// The reply object of one call; released on the UI thread, whichever thread lets go last,
// and only then no longer counted as waiting.
struct PendingReply {
  WebKitScriptMessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
  std::shared_ptr<PageCalls> calls;
  bool large = false;
  std::atomic<bool> settled{false};

  ~PendingReply() {
    --calls->in_flight;
    if (large) calls->large_in_flight = false;
  }
};

// Raises the counters that ~PendingReply lowers. The caller only lends both objects, so this takes
// its own references to keep them until an answer arrives.
std::shared_ptr<PendingReply> hold_reply(WebKitScriptMessageReply* reply, JSCContext* context,
                                         std::shared_ptr<PageCalls> calls, bool large) {
  ++calls->in_flight;
  if (large) calls->large_in_flight = true;
  auto* pending = new PendingReply{WebKitScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
                                   GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))), std::move(calls),
                                   large};
  return std::shared_ptr<PendingReply>(pending, [](PendingReply* p) { post_to_ui_thread([p] { delete p; }); });
}

// A string property of the forwarder's message, or nothing when it is not a string.
std::optional<std::string> string_property(JSCValue* message, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
  // A missing property reads as undefined and gives nothing, while an empty string is kept as a
  // value.
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  const GCharPtr text(jsc_value_to_string(value.get()));
  return std::string(text ? text.get() : "");
}

std::optional<double> number_property(JSCValue* message, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
  if (!value || !jsc_value_is_number(value.get())) return std::nullopt;
  return jsc_value_to_double(value.get());
}

void reject_now(WebKitScriptMessageReply* reply, const std::string& message) {
  webkit_script_message_reply_return_error_message(reply, to_json_text(message).c_str());
}

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
  const std::string text(source);
  const WebKitUserScriptPtr script(
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* handler = static_cast<const HandlerData*>(data);
  // The name, the address and the length first; the call's text only once admitted.
  if (!jsc_value_is_object(value)) {
    reject_now(reply, "malformed bridge message");
    return TRUE;
  }
  const std::optional<std::string> command = string_property(value, "cmd");
  const std::optional<std::string> href = string_property(value, "href");
  const std::optional<double> length = number_property(value, "length");
  // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
  // before the cast to size_t. One past the limit still passes and is left to admit.
  if (!command || !href || !length || !(*length >= 0 && *length <= static_cast<double>(kMaxBridgeMessageBytes) + 1)) {
    reject_now(reply, "malformed bridge message");
    return TRUE;
  }
  const CallHeader header{*command, *href, static_cast<std::size_t>(*length)};
  // The load does not include this call yet: a page's first call is judged against 0 in flight and
  // no large one.
  const Admission admission =
      handler->sink->admit(handler->window_label, header, {handler->calls->in_flight, handler->calls->large_in_flight});
  if (!admission.admitted) {
    reject_now(reply, admission.refusal);
    return TRUE;
  }
  std::optional<std::string> call_text = string_property(value, "call");
  // The length is the forwarder's count in UTF-16 units: at most three bytes of UTF-8 each.
  if (!call_text || call_text->size() > 3 * header.call_length) {
    reject_now(reply, "malformed bridge message");
    return TRUE;
  }
  std::shared_ptr<PendingReply> pending =
      hold_reply(reply, jsc_value_get_context(value), handler->calls, admission.large);
  handler->sink->deliver(handler->window_label, *command, *href, std::move(*call_text), admission.large,
                         [pending](bool ok, nlohmann::ordered_json answer) {
    if (pending->settled.exchange(true)) return;
    // The JSON text is built on the answering thread; the JSC value and the reply are used on the
    // UI thread. The captured pointer keeps the call counted until the answer is given.
    post_to_ui_thread([pending, ok, text = to_json_text(answer)] {
      if (ok) {
        const GObjectPtr<JSCValue> result(jsc_value_new_string(pending->context.get(), text.c_str()));
        webkit_script_message_reply_return_value(pending->reply.get(), result.get());
      } else {
        webkit_script_message_reply_return_error_message(pending->reply.get(), text.c_str());
      }
    });
  });
  return TRUE;
}

}  // namespace

void install_page_bridge(WebKitUserContentManager* content, const std::string& window_label,
                         const ForwarderPolicy& policy, const std::vector<std::string>& extra_scripts,
                         const BridgeMessageSink* sink) {
  add_script(content, bridge_forwarder_script(policy), kBridgeWorld);
  add_script(content, bridge_bootstrap_script(), nullptr);
  add_script(content, bridge_metadata_script(window_label, window_label), nullptr);
  add_script(content, bridge_global_api_script(), nullptr);
  for (const std::string& source : extra_scripts) add_script(content, source, nullptr);

  auto* data = new HandlerData{window_label, sink};
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  // Connected before the handler is registered, so no message can arrive unheard. The connection
  // owns `data` and deletes it when it is disconnected or `content` is finalized.
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_message), data,
                        [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, kBridgeWorld);
}

void run_page_callback(WebKitWebView* view, std::int64_t id, const nlohmann::ordered_json& payload) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "id", g_variant_new_int64(id));
  // As a string argument the JSON needs no escaping into script source; the body parses it back
  // into a value.
  g_variant_dict_insert_value(&arguments, "payload", g_variant_new_string(to_json_text(payload).c_str()));
  static constexpr char kBody[] =
      "const internals = window.__VELLOMIRA_INTERNALS__;"
      "if (internals) internals.runCallback(id, JSON.parse(payload));";
  // Without a world name the body runs in the page's own world, and without a callback nothing
  // here waits for its result.
  webkit_web_view_call_async_javascript_function(view, kBody, -1, g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

}  // namespace vellomira::shell::gtk
