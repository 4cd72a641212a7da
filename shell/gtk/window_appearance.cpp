/*
 * Writes the desktop's dark and high-contrast preferences into the process-wide GTK settings; it
 * may be called again after each change. The theme name from before high contrast is kept as data
 * on the settings object. Its presence tells the first switch from a repeated one, and leaving
 * high contrast uses it up.
 */
#include "shell/gtk/window_appearance.h"

#include <gtk/gtk.h>

#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {
namespace {

constexpr char kThemeBeforeContrast[] = "vellomira-theme-before-contrast";

}  // namespace

void apply_desktop_appearance(const DesktopAppearance& appearance) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Set only when it changes: every set reloads the theme (about 40 ms at start-up).
  gboolean dark_now = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark_now, nullptr);
  if (static_cast<bool>(dark_now) != appearance.dark) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", appearance.dark ? TRUE : FALSE, nullptr);
  }

  // GTK 3's built-in high-contrast themes; the theme the desktop gave is put back after.
  auto* before = static_cast<std::string*>(g_object_get_data(G_OBJECT(settings), kThemeBeforeContrast));
  if (appearance.high_contrast) {
    // Saved on the first switch only: if dark changes while contrast stays on, saving again would
    // record "HighContrast" as the theme to go back to.
    if (!before) {
      gchar* raw = nullptr;
      g_object_get(settings, "gtk-theme-name", &raw, nullptr);
      const GCharPtr name(raw);
      g_object_set_data_full(G_OBJECT(settings), kThemeBeforeContrast, new std::string(name ? name.get() : ""),
                             [](gpointer p) { delete static_cast<std::string*>(p); });
    }
    g_object_set(settings, "gtk-theme-name", appearance.dark ? "HighContrastInverse" : "HighContrast", nullptr);
  } else if (before) {
    // Copied first, because clearing the data runs the deleter on the string `before` points to.
    const std::string name = *before;
    g_object_set_data(G_OBJECT(settings), kThemeBeforeContrast, nullptr);
    if (name.empty()) {
      gtk_settings_reset_property(settings, "gtk-theme-name");
    } else {
      g_object_set(settings, "gtk-theme-name", name.c_str(), nullptr);
    }
  }
}

}  // namespace vellomira::shell::gtk
