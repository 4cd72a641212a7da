// Owning pointers for GLib, GDK and WebKit objects and memory: each is released by its destructor.
// Written here because GLib's g_autoptr cleans up only at the end of a C scope, not in members.
#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace vellomira::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// Holds one reference to a GObject (web contexts, settings, content managers, pixbufs).
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// WebKit's boxed types, each with its own release function.
struct WebKitUserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using WebKitUserScriptPtr = std::unique_ptr<WebKitUserScript, WebKitUserScriptUnref>;

struct WebKitScriptMessageReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using WebKitScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, WebKitScriptMessageReplyUnref>;

struct WebKitNetworkProxySettingsFree {
  void operator()(WebKitNetworkProxySettings* settings) const { webkit_network_proxy_settings_free(settings); }
};
using WebKitNetworkProxySettingsPtr = std::unique_ptr<WebKitNetworkProxySettings, WebKitNetworkProxySettingsFree>;

}  // namespace vellomira::shell::gtk
