/*
 * Registers the window and web view commands in the modules map, one handler under each full key.
 * Most are built by on_window, which finds the window, runs a query on its GTK widget and resolves
 * the call with the JSON it returns. A bad label or an unknown window rejects the call instead. A
 * widget that is not realized has no GdkWindow, and the queries that need one then answer with
 * zeros, false or null.
 */
#include "shell/gtk/window_module.h"

#include "shell/bridge/bridge_call.h"
#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {
namespace {

using json = nlohmann::ordered_json;

json size_json(int width, int height) { return json{{"width", width}, {"height", height}}; }
json position_json(int x, int y) { return json{{"x", x}, {"y", y}}; }

// GDK gives monitor geometry in logical units; multiplying by the scale turns it into device
// pixels. At scale 2, an area of 1920 x 1080 at x = 1920 is reported as 3840 x 2160 at x = 3840. A
// null monitor becomes JSON null, so callers can pass GDK's result straight in.
json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle area{}, work{};
  gdk_monitor_get_geometry(monitor, &area);
  // The part of the monitor left over by panels and docks; it can equal the full area.
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // The string belongs to the monitor and must not be freed. It is null when the model is unknown.
  const char* model = gdk_monitor_get_model(monitor);
  return json{{"name", model ? json(model) : json(nullptr)},
              {"size", size_json(area.width * scale, area.height * scale)},
              {"position", position_json(area.x * scale, area.y * scale)},
              {"scaleFactor", scale},
              {"workArea", {{"position", position_json(work.x * scale, work.y * scale)},
                            {"size", size_json(work.width * scale, work.height * scale)}}}};
}

// No flags are set before the widget is realized, so a test for a single flag is then false.
GdkWindowState state_of(GtkWidget* window) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

// Wraps a query of one window: the window named by `label`, else the caller's own.
PlatformCommand on_window(WindowLookup lookup, std::function<json(GtkWidget*)> query) {
  // Both functions are moved into the command, which outlives this call. The lookup runs at each
  // invocation, because a window may have closed since the last one.
  return [lookup = std::move(lookup), query = std::move(query)](const Application&, Invocation& call) {
    auto named = optional_string_argument(call, "label");
    if (!named) return call.reject(named.error().message);
    // A missing label is no error: it leaves the optional empty, and the calling window's label
    // takes its place.
    GtkWidget* window = lookup(named->value_or(call.window_label));
    if (!window) return call.reject("window not found");
    call.resolve(query(window));
  };
}

}  // namespace

void add_window_module(PlatformModules& modules, WindowLookup lookup) {
  // `add` may capture by reference because it is used only inside this function; on_window takes
  // its own copy of `lookup` for every command.
  auto add = [&](const char* command, std::function<json(GtkWidget*)> query) {
    modules[std::string("plugin:window|") + command] = on_window(lookup, std::move(query));
  };
  // Captured by value in the queries below, since they run long after this local is gone.
  auto scale = [](GtkWidget* w) { return gtk_widget_get_scale_factor(w); };
  add("title", [](GtkWidget* w) {
    const char* title = gtk_window_get_title(GTK_WINDOW(w));
    return json(title ? title : "");
  });
  // Measured on the window's child, the web view, so decorations around it do not count. Without a
  // child the size is 0 x 0.
  add("inner_size", [scale](GtkWidget* w) {
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(w));
    const int width = view ? gtk_widget_get_allocated_width(view) : 0;
    const int height = view ? gtk_widget_get_allocated_height(view) : 0;
    return size_json(width * scale(w), height * scale(w));
  });
  // Frame extents include the window manager's title bar and borders, where inner_size leaves them
  // out.
  add("outer_size", [scale](GtkWidget* w) {
    GdkRectangle frame{};
    if (GdkWindow* gdk = gtk_widget_get_window(w)) gdk_window_get_frame_extents(gdk, &frame);
    return size_json(frame.width * scale(w), frame.height * scale(w));
  });
  // The origin of the window's own drawing area in root coordinates, so it can differ from
  // outer_position by the width of the frame.
  add("inner_position", [scale](GtkWidget* w) {
    int x = 0, y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(w)) gdk_window_get_origin(gdk, &x, &y);
    return position_json(x * scale(w), y * scale(w));
  });
  add("outer_position", [scale](GtkWidget* w) {
    GdkRectangle frame{};
    if (GdkWindow* gdk = gtk_widget_get_window(w)) gdk_window_get_frame_extents(gdk, &frame);
    return position_json(frame.x * scale(w), frame.y * scale(w));
  });
  add("scale_factor", [scale](GtkWidget* w) { return json(static_cast<double>(scale(w))); });
  // The answer is the same for every window, as GTK's theme settings are shared. A theme may be
  // dark by name alone, such as "Adwaita-dark", without the preference being set.
  // "HighContrastInverse" has no such suffix, but apply_desktop_appearance sets it together with
  // the dark preference.
  add("theme", [](GtkWidget*) {
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    // g_object_get returns a newly allocated string; this frees it.
    const GCharPtr theme(theme_name);
    const bool dark = prefer_dark || (theme && g_str_has_suffix(theme.get(), "-dark"));
    return json(dark ? "dark" : "light");
  });
  add("is_fullscreen", [](GtkWidget* w) { return json((state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0); });
  add("is_maximized", [](GtkWidget* w) { return json(gtk_window_is_maximized(GTK_WINDOW(w)) != FALSE); });
  add("is_minimized", [](GtkWidget* w) { return json((state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0); });
  add("is_focused", [](GtkWidget* w) { return json(gtk_window_is_active(GTK_WINDOW(w)) != FALSE); });
  add("is_decorated", [](GtkWidget* w) { return json(gtk_window_get_decorated(GTK_WINDOW(w)) != FALSE); });
  add("is_resizable", [](GtkWidget* w) { return json(gtk_window_get_resizable(GTK_WINDOW(w)) != FALSE); });
  // GTK has no separate maximize switch: a resizable window can be maximised.
  add("is_maximizable", [](GtkWidget* w) { return json(gtk_window_get_resizable(GTK_WINDOW(w)) != FALSE); });
  add("is_minimizable", [](GtkWidget*) { return json(true); });
  add("is_closable", [](GtkWidget* w) { return json(gtk_window_get_deletable(GTK_WINDOW(w)) != FALSE); });
  add("is_visible", [](GtkWidget* w) { return json(gtk_widget_get_visible(w) != FALSE); });
  add("is_enabled", [](GtkWidget* w) { return json(gtk_widget_get_sensitive(w) != FALSE); });
  add("is_always_on_top", [](GtkWidget* w) { return json((state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0); });
  add("current_monitor", [](GtkWidget* w) {
    GdkWindow* gdk = gtk_widget_get_window(w);
    return gdk ? monitor_json(gdk_display_get_monitor_at_window(gtk_widget_get_display(w), gdk)) : json(nullptr);
  });
  // A display may have no primary monitor, in which case the page receives null.
  add("primary_monitor", [](GtkWidget* w) { return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(w))); });
  add("available_monitors", [](GtkWidget* w) {
    GdkDisplay* display = gtk_widget_get_display(w);
    json monitors = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  });
  add("cursor_position", [](GtkWidget* w) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w));
    // With no seat or no pointer device, the position stays 0, 0.
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    return position_json(x, y);
  });
  // A window that is not resizable is left as it is, and the call still resolves with null, so the
  // page cannot tell the two cases apart by the answer.
  add("internal_toggle_maximize", [](GtkWidget* w) {
    if (gtk_window_get_resizable(GTK_WINDOW(w))) {
      if (gtk_window_is_maximized(GTK_WINDOW(w))) {
        gtk_window_unmaximize(GTK_WINDOW(w));
      } else {
        gtk_window_maximize(GTK_WINDOW(w));
      }
    }
    return json(nullptr);
  });
  // Registered directly, not through on_window, because it concerns a point on the default display
  // and no particular window. Both coordinates are required. GDK picks a nearby monitor for a
  // point outside all of them.
  modules["plugin:window|monitor_from_point"] = [lookup](const Application&, Invocation& call) {
    auto x = int_argument(call, "x");
    if (!x) return call.reject(x.error().message);
    auto y = int_argument(call, "y");
    if (!y) return call.reject(y.error().message);
    GdkDisplay* display = gdk_display_get_default();
    call.resolve(monitor_json(gdk_display_get_monitor_at_point(display, x.value(), y.value())));
  };
  modules["plugin:window|get_all_windows"] = [](const Application& app, Invocation& call) {
    call.resolve(app->window_labels());
  };
  modules["plugin:webview|get_all_webviews"] = [](const Application& app, Invocation& call) {
    json views = json::array();
    // A web view shares its window's label, so both fields hold the same value.
    for (const std::string& label : app->window_labels()) views.push_back({{"label", label}, {"windowLabel", label}});
    call.resolve(views);
  };
  // Each window holds exactly one web view, filling it.
  modules["plugin:webview|webview_position"] = [](const Application&, Invocation& call) { call.resolve(position_json(0, 0)); };
  // Copies the finished command, so it must stay after the inner_size registration: before it,
  // operator[] would insert an empty function and copy that.
  modules["plugin:webview|webview_size"] = modules["plugin:window|inner_size"];
}

}  // namespace vellomira::shell::gtk
