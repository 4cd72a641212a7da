// Hands the desktop's colour preferences to the windows: their title bars, and through
// WebKitGTK the pages' prefers-color-scheme and prefers-contrast media features, which it
// derives from the same GTK settings. No script carries them, so nothing needs escaping.
#pragma once

#include "shell/gtk/desktop_appearance.h"

namespace vellomira::shell::gtk {

// UI thread.
void apply_desktop_appearance(const DesktopAppearance& appearance);

}  // namespace vellomira::shell::gtk
