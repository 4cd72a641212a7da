/*
 * Boxes the work on the heap to pass it through GLib's C callback. A caller that already owns the
 * default context runs it at once; the destroy notify frees the box after its single run.
 */
#include "shell/gtk/ui_thread.h"

#include <glib.h>

namespace vellomira::shell::gtk {

void post_to_ui_thread(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      g_main_context_default(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace vellomira::shell::gtk
