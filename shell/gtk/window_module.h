// "plugin:window|…" and "plugin:webview|…": what a page may ask of the windows (state and
// geometry; nothing that moves, resizes, retitles, hides or closes them).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/modules/platform_modules.h"

namespace vellomira::shell::gtk {

// Finds a window's GTK widget by label (nullptr when it is gone); UI thread only.
using WindowLookup = std::function<GtkWidget*(const std::string& label)>;

void add_window_module(PlatformModules& modules, WindowLookup lookup);

}  // namespace vellomira::shell::gtk
