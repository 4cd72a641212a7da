// The session bus, connected to off the UI thread. g_bus_get alone is not enough: it
// works out the bus's address on the calling thread first, and without
// DBUS_SESSION_BUS_ADDRESS that means trying to start a bus (dbus-launch), a few
// milliseconds or more that the first page should not wait for.
#pragma once

#include <gio/gio.h>

namespace vellomira::shell::gtk {

// Calls `done` on the calling thread's main context (the UI thread's) once the connection
// is made or has failed; session_bus_finish then gives a new reference or null with `error`
// set (G_IO_ERROR_CANCELLED once `cancellable` is cancelled, whatever the outcome was).
void session_bus_async(GCancellable* cancellable, GAsyncReadyCallback done, gpointer data);
GDBusConnection* session_bus_finish(GAsyncResult* result, GError** error);

}  // namespace vellomira::shell::gtk
