/*
 * Follows one boolean property of the accessibility bus launcher over the session bus. start
 * builds a Watcher and has it read the property before returning; from then on PropertiesChanged
 * signals reach on_changed, which takes the new value from the signal or asks for it again. Both
 * ways end in update, which compares with the cached `enabled_` and calls the callback on a real
 * change.
 */
#include "shell/gtk/screen_reader.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <utility>

#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {
namespace {

constexpr char kBusName[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kStatusInterface[] = "org.a11y.Status";
constexpr char kProperty[] = "ScreenReaderEnabled";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// The bus launcher is started on demand (the toolkit's accessibility bridge asks for it
// at start anyway); a missing one answers at once.
constexpr int kBusTimeoutMs = 2000;


class Watcher final : public ScreenReaderWatcher {
 public:
  explicit Watcher(Changed changed) : changed_(std::move(changed)) {}

  ~Watcher() override {
    // The subscription carries a raw `this`, so it has to end before the members go. It stays 0
    // when no bus was found.
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }

  void read() {
    GError* raw_error = nullptr;
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    GErrorPtr error(raw_error);
    if (!bus_) return;
    // Subscribed first, so a change made while the first read is under way is not lost.
    subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), kBusName, kPropertiesInterface,
                                                       "PropertiesChanged", kBusPath, kStatusInterface,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, on_changed, this, nullptr);
    // Assigned directly rather than through update, so the starting value does not run the
    // callback. A failed read counts as off.
    enabled_ = get_property().value_or(false);
  }

  bool enabled() const override { return enabled_; }

 private:
  // Blocks the caller for up to kBusTimeoutMs. Nothing is returned for a failed call or a value
  // that is not boolean, which lets on_changed keep the last known state instead of switching to
  // off.
  std::optional<bool> get_property() {
    GError* raw_error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(bus_.get(), kBusName, kBusPath, kPropertiesInterface, "Get",
                                                  g_variant_new("(ss)", kStatusInterface, kProperty),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
                                                  nullptr, &raw_error));
    const GErrorPtr error(raw_error);
    if (!reply) return std::nullopt;
    GVariant* raw_value = nullptr;
    g_variant_get(reply.get(), "(v)", &raw_value);
    const GVariantPtr value(raw_value);
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return std::nullopt;
    return g_variant_get_boolean(value.get()) != FALSE;
  }

  static void on_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant* parameters, gpointer self) {
    // g_variant_get below needs exactly this type, so a signal of another shape is dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    auto* watcher = static_cast<Watcher*>(self);
    GVariant* raw_changed = nullptr;
    const char** invalidated = nullptr;
    // The name strings stay borrowed from `parameters`; only the array holding them is allocated,
    // hence the plain g_free. The dictionary comes as a new reference, which `changed` releases.
    g_variant_get(parameters, "(&s@a{sv}^a&s)", nullptr, &raw_changed, &invalidated);
    const GVariantPtr changed(raw_changed);
    std::optional<bool> now;
    bool named = false;
    if (GVariantPtr value{g_variant_lookup_value(changed.get(), kProperty, G_VARIANT_TYPE_BOOLEAN)}) {
      now = g_variant_get_boolean(value.get()) != FALSE;
    } else {
      // A service may list a property as invalidated without sending its value; then `named` makes
      // the code below read it afresh.
      for (const char** name = invalidated; name && *name; ++name) named = named || std::strcmp(*name, kProperty) == 0;
    }
    g_free(invalidated);
    if (named) now = watcher->get_property();
    if (now) watcher->update(*now);
  }

  // Repeated values stop here: true, true, false after a start at false gives two callbacks, not
  // three.
  void update(bool now) {
    if (now == enabled_) return;
    enabled_ = now;
    changed_(enabled_);
  }

  Changed changed_;
  bool enabled_ = false;
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
};

}  // namespace

std::unique_ptr<ScreenReaderWatcher> ScreenReaderWatcher::start(Changed changed) {
  auto watcher = std::make_unique<Watcher>(std::move(changed));
  watcher->read();
  return watcher;
}

// The state becomes a bare JavaScript literal, so true gives `window.__vellomiraScreenReader =
// true;`.
std::string screen_reader_script(bool enabled) {
  return std::string("window.__vellomiraScreenReader = ") + (enabled ? "true" : "false") + ";";
}

}  // namespace vellomira::shell::gtk
