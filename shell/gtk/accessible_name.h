// The name a screen reader announces for the application.
#pragma once

#include <string>

namespace vellomira::shell::gtk {

// After gtk_init: the application's root accessible is called `name`. GTK 3 names it after the
// program name, which stays the identifier because the window class and the Wayland app id,
// by which a desktop finds the desktop entry and icon, come from it too.
void name_accessible_application(const std::string& name);

}  // namespace vellomira::shell::gtk
