// A configured window's settings applied to a GTK window: title, size and position, size
// limits, the window manager's switches, and the icon.
#pragma once

#include <gtk/gtk.h>

#include "config/app_config.h"

namespace vellomira::shell::gtk {

void apply_window_settings(GtkWindow* window, const config::WindowConfig& settings, const config::RgbaImage& icon);

}  // namespace vellomira::shell::gtk
