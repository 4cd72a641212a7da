#include "shell/gtk/screen_reader.h"

#include <gio/gio.h>

#include <cstring>
#include <utility>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/session_bus.h"

namespace vellomira::shell::gtk {
namespace {

constexpr char kBusName[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kStatusInterface[] = "org.a11y.Status";
constexpr char kProperty[] = "ScreenReaderEnabled";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// No time limit of our own: nothing waits for the answer, which is told to the pages
// whenever it comes; the bus itself answers for a launcher that is missing or fails.
constexpr int kBusTimeoutMs = G_MAXINT;

class Watcher final : public ScreenReaderWatcher {
 public:
  explicit Watcher(Changed changed) : changed_(std::move(changed)), cancellable_(g_cancellable_new()) {}

  ~Watcher() override {
    // A call still under way finishes with G_IO_ERROR_CANCELLED, and its callback then
    // leaves this object alone.
    g_cancellable_cancel(cancellable_.get());
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }

  // Nothing here waits for the bus: the pages start told "off" and are told again if the
  // answer is "on".
  void ask() { session_bus_async(cancellable_.get(), on_bus, this); }

  bool enabled() const override { return enabled_; }

 private:
  static bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

  static void on_bus(GObject*, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(session_bus_finish(result, &raw_error));
    const GErrorPtr error(raw_error);
    if (cancelled(error.get()) || !bus) return;
    auto* watcher = static_cast<Watcher*>(self);
    watcher->bus_ = std::move(bus);
    // Subscribed first, so a change made while the first read is under way is not lost.
    watcher->subscription_ = g_dbus_connection_signal_subscribe(
        watcher->bus_.get(), kBusName, kPropertiesInterface, "PropertiesChanged", kBusPath, kStatusInterface,
        G_DBUS_SIGNAL_FLAGS_NONE, on_changed, watcher, nullptr);
    watcher->get_property();
  }

  // The answer goes through update(), as a change would.
  void get_property() {
    g_dbus_connection_call(bus_.get(), kBusName, kBusPath, kPropertiesInterface, "Get",
                           g_variant_new("(ss)", kStatusInterface, kProperty), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, cancellable_.get(), on_property, this);
  }

  static void on_property(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (cancelled(error.get()) || !reply) return;
    GVariant* raw_value = nullptr;
    g_variant_get(reply.get(), "(v)", &raw_value);
    const GVariantPtr value(raw_value);
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return;
    static_cast<Watcher*>(self)->update(g_variant_get_boolean(value.get()) != FALSE);
  }

  static void on_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    auto* watcher = static_cast<Watcher*>(self);
    GVariant* raw_changed = nullptr;
    const char** invalidated = nullptr;
    g_variant_get(parameters, "(&s@a{sv}^a&s)", nullptr, &raw_changed, &invalidated);
    const GVariantPtr changed(raw_changed);
    bool named = false;
    if (GVariantPtr value{g_variant_lookup_value(changed.get(), kProperty, G_VARIANT_TYPE_BOOLEAN)}) {
      watcher->update(g_variant_get_boolean(value.get()) != FALSE);
    } else {
      for (const char** name = invalidated; name && *name; ++name) named = named || std::strcmp(*name, kProperty) == 0;
    }
    g_free(invalidated);
    if (named) watcher->get_property();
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
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
};

}  // namespace

std::unique_ptr<ScreenReaderWatcher> ScreenReaderWatcher::start(Changed changed) {
  auto watcher = std::make_unique<Watcher>(std::move(changed));
  watcher->ask();
  return watcher;
}

// The state becomes a bare JavaScript literal, so true gives `window.__vellomiraScreenReader =
// true;`.
std::string screen_reader_script(bool enabled) {
  return std::string("window.__vellomiraScreenReader = ") + (enabled ? "true" : "false") + ";";
}

}  // namespace vellomira::shell::gtk
