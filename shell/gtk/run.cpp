// Builder::run for GTK: the event loop and the order of start-up inside the shell.
#include <gtk/gtk.h>

#include <string>

#include "shell/gtk/accessible_name.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/single_instance.h"
#include "shell/site_proxy/microhttpd_library.h"

namespace vellomira::shell {

Result<void> Builder::run(AppContext context) {
  // The site server's library loads beside the display's start-up, not before main().
  begin_loading_microhttpd();
  // The window's class (X11) and app id (Wayland) are the application identifier, which
  // the installed desktop entry is named after, so a desktop finds its name and icon.
  const std::string identifier(context.config->identifier);
  g_set_prgname(identifier.c_str());
  // What the desktop shows and a screen reader says for the application; the identifier
  // stays its id.
  g_set_application_name(std::string(context.config->product_name).c_str());
  // Before anything is started: a second start only brings the first one's window forward.
  std::weak_ptr<gtk::GtkShell> running;
  auto instance = gtk::SingleInstance::claim(identifier, single_instance_, [&running] {
    if (auto shell = running.lock()) shell->present_main_window();
  });
  if (instance->another_runs()) {
    instance->present_other();
    return {};
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY leads to a usable desktop session"};
  }
  // After gtk_init, which sets the class to the capitalised program name.
  gdk_set_program_class(identifier.c_str());
  gtk::name_accessible_application(std::string(context.config->product_name));
  auto shell = std::make_shared<gtk::GtkShell>(*this, std::move(context));
  running = shell;
  if (Result<void> started = shell->start(); !started) return started;

  struct Ready {
    std::shared_ptr<gtk::GtkShell> shell;
    SetupHook hook;
    Result<void> outcome;
  } ready{shell, setup_hook_, {}};

  // Windows are created once the loop runs; the setup hook follows before any of their
  // events is dispatched.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* ready = static_cast<Ready*>(data);
        ready->outcome = ready->shell->create_configured_windows();
        if (ready->outcome && ready->hook) ready->outcome = ready->hook(ready->shell);
        if (!ready->outcome || !ready->shell->has_windows()) gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &ready, nullptr);
  gtk_main();

  // A failed start-up ends the loop with windows open: close them here, on the UI thread,
  // so the last one takes the web engine with it.
  shell->close_all_now();
  return ready.outcome;
}

}  // namespace vellomira::shell
