#include "shell/gtk/desktop_appearance.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/session_bus.h"

namespace vellomira::shell::gtk {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearanceNamespace[] = "org.freedesktop.appearance";
// No time limit of our own: nothing waits for the answer, which is applied whenever it
// comes; the bus itself answers for a portal that is missing or fails to start.
constexpr int kPortalTimeoutMs = G_MAXINT;

using GSettingsSchemaPtr = std::unique_ptr<GSettingsSchema, ReleaseWith<g_settings_schema_unref>>;

// The portal's numbers: color-scheme 1 asks for dark (0 no preference, 2 light);
// contrast 1 asks for high contrast.
std::optional<bool> portal_flag(GVariant* value, guint32 meaning_yes) {
  if (!value) return std::nullopt;
  // Some values arrive wrapped in one more variant. Either branch yields a reference of its own
  // for the pointer to release.
  GVariantPtr inner(g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT) ? g_variant_get_variant(value)
                                                                         : g_variant_ref(value));
  if (!g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  // A number other than meaning_yes is still an answer: color-scheme 2 gives false, not nothing,
  // so GNOME's key is not consulted.
  return g_variant_get_uint32(inner.get()) == meaning_yes;
}

class Watcher final : public DesktopAppearanceWatcher {
 public:
  explicit Watcher(Changed changed) : changed_(std::move(changed)), cancellable_(g_cancellable_new()) {}

  ~Watcher() override {
    // A call still under way finishes with G_IO_ERROR_CANCELLED, and its callback then
    // leaves this object alone.
    g_cancellable_cancel(cancellable_.get());
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
    for (auto& [settings, handler] : gsettings_handlers_) {
      if (settings && handler) g_signal_handler_disconnect(settings, handler);
    }
  }

  // Nothing here waits for the bus or the portal: the first page is already on its way
  // when the answer comes, and WebKitGTK hands a changed scheme to the live page.
  void ask() { session_bus_async(cancellable_.get(), on_bus, this); }

  DesktopAppearance current() const override { return current_; }

 private:
  static bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

  static void on_bus(GObject*, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(session_bus_finish(result, &raw_error));
    const GErrorPtr error(raw_error);
    if (cancelled(error.get())) return;
    auto* watcher = static_cast<Watcher*>(self);
    if (!bus) return watcher->answer();
    watcher->bus_ = std::move(bus);
    watcher->read_portal();
  }

  // Keys the portal does not give stay unset, for GNOME's settings to fill.
  void read_portal() {
    // Subscribed first, so a change made while the first read is under way is not lost.
    subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), kPortalName, kSettingsInterface, "SettingChanged",
                                                       kPortalPath, kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       on_portal_signal, this, nullptr);
    const char* namespaces[] = {kAppearanceNamespace, nullptr};
    g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, "ReadAll",
                           g_variant_new("(^as)", namespaces), G_VARIANT_TYPE("(a{sa{sv}})"), G_DBUS_CALL_FLAGS_NONE,
                           kPortalTimeoutMs, cancellable_.get(), on_read_all, this);
  }

  static void on_read_all(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (cancelled(error.get())) return;
    auto* watcher = static_cast<Watcher*>(self);
    if (reply) {
      GVariantPtr all(g_variant_get_child_value(reply.get(), 0));
      GVariantPtr keys(g_variant_lookup_value(all.get(), kAppearanceNamespace, G_VARIANT_TYPE("a{sv}")));
      if (keys) {
        GVariantPtr scheme(g_variant_lookup_value(keys.get(), "color-scheme", nullptr));
        GVariantPtr contrast(g_variant_lookup_value(keys.get(), "contrast", nullptr));
        // The answer was sent after any change signal that came before it, so it is newer.
        watcher->portal_scheme_ = portal_flag(scheme.get(), 1);
        watcher->portal_contrast_ = portal_flag(contrast.get(), 1);
      }
    }
    watcher->answer();
  }

  // The first answer: what the portal did not give comes from GNOME's settings.
  void answer() {
    if (!portal_scheme_ || !portal_contrast_) read_gnome_settings();
    answered_ = true;
    current_ = combined();
    changed_(current_);
  }

  static void on_portal_signal(GDBusConnection*, const char*, const char*, const char*, const char*,
                               GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const char* space = nullptr;
    const char* key = nullptr;
    GVariant* raw_value = nullptr;
    // The two strings are borrowed from the parameters, but the value is a new reference, so it
    // gets an owner before any return below.
    g_variant_get(parameters, "(&s&sv)", &space, &key, &raw_value);
    GVariantPtr value(raw_value);
    auto* watcher = static_cast<Watcher*>(self);
    if (std::strcmp(space, kAppearanceNamespace) != 0) return;
    if (std::strcmp(key, "color-scheme") == 0) {
      watcher->portal_scheme_ = portal_flag(value.get(), 1);
    } else if (std::strcmp(key, "contrast") == 0) {
      watcher->portal_contrast_ = portal_flag(value.get(), 1);
    } else {
      return;
    }
    watcher->update();
  }

  // GNOME's own keys, read only when their schemas are installed (g_settings_new aborts on
  // a missing schema or key).
  GSettings* gnome_settings(const char* schema_id, const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchemaPtr schema(g_settings_schema_source_lookup(source, schema_id, TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), key)) return nullptr;
    GSettings* settings = g_settings_new_full(schema.get(), nullptr, nullptr);
    const std::string signal = std::string("changed::") + key;
    const gulong handler = g_signal_connect(settings, signal.c_str(), G_CALLBACK(+[](GSettings*, char*, gpointer self) {
                                              static_cast<Watcher*>(self)->update();
                                            }),
                                            this);
    // The list only borrows the settings object; the reference goes to the caller, which keeps it
    // in interface_ or a11y_.
    gsettings_handlers_.emplace_back(settings, handler);
    return settings;
  }

  void read_gnome_settings() {
    // Each key is opened only for its own gap: a portal that gives the scheme but no contrast
    // leads to the second alone.
    if (!portal_scheme_) interface_.reset(gnome_settings("org.gnome.desktop.interface", "color-scheme"));
    if (!portal_contrast_) a11y_.reset(gnome_settings("org.gnome.desktop.a11y.interface", "high-contrast"));
  }

  DesktopAppearance combined() const {
    DesktopAppearance appearance;
    // A portal value that first arrives by signal takes over here, even when GNOME's settings are
    // already open.
    if (portal_scheme_) {
      appearance.dark = *portal_scheme_;
    } else if (interface_) {
      const GCharPtr scheme(g_settings_get_string(interface_.get(), "color-scheme"));
      appearance.dark = scheme && std::strcmp(scheme.get(), "prefer-dark") == 0;
    }
    if (portal_contrast_) {
      appearance.high_contrast = *portal_contrast_;
    } else if (a11y_) {
      appearance.high_contrast = g_settings_get_boolean(a11y_.get(), "high-contrast");
    }
    return appearance;
  }

  // Changes before the first answer only wait for it: the answer itself is newer.
  void update() {
    if (!answered_) return;
    const DesktopAppearance now = combined();
    if (now == current_) return;
    current_ = now;
    changed_(current_);
  }

  Changed changed_;
  DesktopAppearance current_;
  bool answered_ = false;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  // Nothing means the portal gave no usable answer, which is different from false.
  std::optional<bool> portal_scheme_;
  std::optional<bool> portal_contrast_;
  std::vector<std::pair<GSettings*, gulong>> gsettings_handlers_;
  GObjectPtr<GSettings> interface_;
  GObjectPtr<GSettings> a11y_;
};

}  // namespace

std::unique_ptr<DesktopAppearanceWatcher> DesktopAppearanceWatcher::start(Changed changed) {
  auto watcher = std::make_unique<Watcher>(std::move(changed));
  watcher->ask();
  return watcher;
}

}  // namespace vellomira::shell::gtk
