/*
 * Passes a window's configuration to GTK one setting at a time. Plain switches are set either way,
 * while optional values and one-way requests such as maximizing are skipped when absent or off.
 */
#include "shell/gtk/window_settings.h"

#include <string>

#include "shell/gtk/window_icon.h"

namespace vellomira::shell::gtk {

void apply_window_settings(GtkWindow* window, const config::WindowConfig& s, const config::RgbaImage& icon) {
  gtk_window_set_title(window, std::string(s.title).c_str());
  gtk_window_set_default_size(window, static_cast<int>(s.width), static_cast<int>(s.height));
  if (s.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // One coordinate alone is ignored; a move needs both.
  if (s.x && s.y) gtk_window_move(window, static_cast<int>(*s.x), static_cast<int>(*s.y));
  GdkGeometry hints{};
  int mask = 0;
  // GTK takes both axes in one hint, so a missing axis needs a neutral value. A minimum width of
  // 400 alone becomes 400 x 0.
  if (s.min_width || s.min_height) {
    hints.min_width = static_cast<int>(s.min_width.value_or(0));
    hints.min_height = static_cast<int>(s.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (s.max_width || s.max_height) {
    // G_MAXSHORT (32767) leaves the axis without a configured limit practically unbounded.
    hints.max_width = static_cast<int>(s.max_width.value_or(G_MAXSHORT));
    hints.max_height = static_cast<int>(s.max_height.value_or(G_MAXSHORT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  // The mask tells GTK which fields of `hints` to read; the others stay zero and unused.
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(window, s.resizable);
  gtk_window_set_deletable(window, s.closable);
  gtk_window_set_decorated(window, s.decorations);
  gtk_window_set_keep_above(window, s.always_on_top);
  gtk_window_set_keep_below(window, s.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
  gtk_window_set_accept_focus(window, s.focusable);
  if (s.maximized) gtk_window_maximize(window);
  if (s.fullscreen) gtk_window_fullscreen(window);
  if (const GObjectPtr<GdkPixbuf> pixbuf = icon_pixbuf(icon)) gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace vellomira::shell::gtk
