// The window icon compiled into the configuration, as a GDK image.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/app_config.h"
#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {

// A copy of `icon` (straight RGBA rows), or null when its size and pixel count disagree.
GObjectPtr<GdkPixbuf> icon_pixbuf(const config::RgbaImage& icon);

}  // namespace vellomira::shell::gtk
