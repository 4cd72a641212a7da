#include "shell/gtk/session_bus.h"

#include <vector>

#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {
namespace {

// The callers waiting for the one attempt under way (UI thread only). Without a session
// bus each attempt may start a process (dbus-launch), so callers that come together share one.
// Never destroyed: a reader that ends while the attempt is under way leaves its callers be.
std::vector<GObjectPtr<GTask>>& waiting() {
  static auto* tasks = new std::vector<GObjectPtr<GTask>>();
  return *tasks;
}

void on_attempt_done(GObject*, GAsyncResult* result, gpointer) {
  GError* raw_error = nullptr;
  const GObjectPtr<GDBusConnection> bus(session_bus_finish(result, &raw_error));
  const GErrorPtr error(raw_error);
  std::vector<GObjectPtr<GTask>> tasks = std::move(waiting());
  waiting().clear();
  for (const GObjectPtr<GTask>& task : tasks) {
    if (bus) {
      g_task_return_pointer(task.get(), g_object_ref(bus.get()), g_object_unref);
    } else {
      g_task_return_error(task.get(), g_error_copy(error.get()));
    }
  }
}

}  // namespace

void session_bus_async(GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
  waiting().emplace_back(g_task_new(nullptr, cancellable, done, data));
  if (waiting().size() > 1) return;
  const GObjectPtr<GTask> attempt(g_task_new(nullptr, nullptr, on_attempt_done, nullptr));
  g_task_run_in_thread(attempt.get(), [](GTask* task, gpointer, gpointer, GCancellable*) {
    GError* error = nullptr;
    // The process's shared connection: a later call gets the same one at once.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
      g_task_return_pointer(task, bus, g_object_unref);
    } else {
      g_task_return_error(task, error);
    }
  });
}

GDBusConnection* session_bus_finish(GAsyncResult* result, GError** error) {
  return static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), error));
}

}  // namespace vellomira::shell::gtk
