// Carries work to the GTK main thread from any thread.
#pragma once

#include <functional>

namespace vellomira::shell::gtk {

// Queues `work` on the default main context (the UI thread's). Never blocks.
void post_to_ui_thread(std::function<void()> work);

}  // namespace vellomira::shell::gtk
