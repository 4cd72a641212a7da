// The native save dialog through which a page's file reaches the disk.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/window_shell.h"

namespace vellomira::shell::gtk {

// UI thread: asks where to save (modal over `parent`, starting in the user's Documents or
// Downloads folder, confirming before it overwrites), writes `bytes` there durably and calls
// `done` with the path, nothing on cancel, or the write's error.
void run_save_dialog(GtkWindow* parent, const std::string& title, const std::string& suggested_name,
                     std::string bytes, ApplicationHandle::SaveDone done);

}  // namespace vellomira::shell::gtk
