#include "shell/gtk/single_instance.h"

#include <gio/gio.h>

#include <cstdio>

#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {

struct SingleInstance::State {
  GObjectPtr<GApplication> application;
  std::function<void()> on_activate;
  bool remote = false;
};

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& identifier, bool unique,
                                                      std::function<void()> on_activate) {
  auto state = std::make_unique<State>();
  state->on_activate = std::move(on_activate);
  if (!unique || !g_application_id_is_valid(identifier.c_str())) {
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)));
  }
  // A plain GApplication: only its name on the bus is wanted; the windows stay the shell's.
  state->application.reset(g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(state->application.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                     auto* self = static_cast<State*>(data);
                     if (self->on_activate) self->on_activate();
                   }),
                   state.get());
  GError* raw_error = nullptr;
  if (!g_application_register(state->application.get(), nullptr, &raw_error)) {
    // A bus that refuses the name is no reason not to read: run on our own.
    const GErrorPtr error(raw_error);
    std::fprintf(stderr, "vellomira: running without the session bus's single-instance check: %s\n",
                 error ? error->message : "unknown error");
    state->application.reset();
  } else {
    state->remote = g_application_get_is_remote(state->application.get());
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)));
}

bool SingleInstance::another_runs() const { return state_->remote; }

void SingleInstance::present_other() {
  if (!state_->remote) return;
  g_application_activate(state_->application.get());
  // The call goes out asynchronously; flushing makes sure it has left before this process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(state_->application.get())) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

}  // namespace vellomira::shell::gtk
