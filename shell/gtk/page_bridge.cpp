#include "shell/gtk/page_bridge.h"

#include <atomic>
#include <memory>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/page_scripts.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/ui_thread.h"

namespace vellomira::shell::gtk {
namespace {

struct HandlerData {
  std::string window_label;
  const BridgeMessageSink* sink;
};

// The reply object of one call; released on the UI thread, whichever thread lets go last.
struct PendingReply {
  WebKitScriptMessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
  std::atomic<bool> settled{false};
};

std::shared_ptr<PendingReply> hold_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto* pending = new PendingReply{WebKitScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
                                   GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))};
  return std::shared_ptr<PendingReply>(pending, [](PendingReply* p) { post_to_ui_thread([p] { delete p; }); });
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
  const GCharPtr json(jsc_value_to_json(value, 0));
  const std::string message = json ? json.get() : "";
  std::shared_ptr<PendingReply> pending = hold_reply(reply, jsc_value_get_context(value));
  (*handler->sink)(handler->window_label, message, [pending](bool ok, nlohmann::ordered_json answer) {
    if (pending->settled.exchange(true)) return;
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
                         const std::vector<std::string>& extra_scripts, const BridgeMessageSink* sink) {
  add_script(content, bridge_forwarder_script(), kBridgeWorld);
  add_script(content, bridge_bootstrap_script(), nullptr);
  add_script(content, bridge_metadata_script(window_label, window_label), nullptr);
  add_script(content, bridge_global_api_script(), nullptr);
  for (const std::string& source : extra_scripts) add_script(content, source, nullptr);

  auto* data = new HandlerData{window_label, sink};
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_message), data,
                        [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, kBridgeWorld);
}

void run_page_callback(WebKitWebView* view, std::int64_t id, const nlohmann::ordered_json& payload) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "id", g_variant_new_int64(id));
  g_variant_dict_insert_value(&arguments, "payload", g_variant_new_string(to_json_text(payload).c_str()));
  static constexpr char kBody[] =
      "const internals = window.__VELLOMIRA_INTERNALS__;"
      "if (internals) internals.runCallback(id, JSON.parse(payload));";
  webkit_web_view_call_async_javascript_function(view, kBody, -1, g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

}  // namespace vellomira::shell::gtk
