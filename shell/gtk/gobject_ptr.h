// Owning pointers for GLib, GDK and WebKit objects and memory: each is released by its destructor.
// Written here because GLib's g_autoptr cleans up only at the end of a C scope, not in members.
#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace vellomira::shell::gtk {

// Calls the object's own release function.
template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* object) const {
    Release(object);
  }
};

// Holds one reference to a GObject (web contexts, settings, content managers, pixbufs).
template <class T>
using GObjectPtr = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
using GCharPtr = std::unique_ptr<gchar, ReleaseWith<g_free>>;
using GErrorPtr = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
using GBytesPtr = std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;

// WebKit's boxed types, each with its own release function.
using WebKitUserScriptPtr = std::unique_ptr<WebKitUserScript, ReleaseWith<webkit_user_script_unref>>;
using WebKitScriptMessageReplyPtr =
    std::unique_ptr<WebKitScriptMessageReply, ReleaseWith<webkit_script_message_reply_unref>>;
using WebKitNetworkProxySettingsPtr =
    std::unique_ptr<WebKitNetworkProxySettings, ReleaseWith<webkit_network_proxy_settings_free>>;

}  // namespace vellomira::shell::gtk
