/*
 * Shows a native save chooser without waiting for it and finishes the work in the response
 * handler. The bytes and the `done` callback travel in a heap-allocated PendingSave given to the
 * signal; on_response takes it back, closes the dialog, writes the file if a path was chosen, and
 * calls `done` once on each way out.
 */
#include "shell/gtk/save_dialog.h"

#include <optional>

#include "common/durable_file.h"
#include "shell/gtk/gobject_ptr.h"

namespace vellomira::shell::gtk {

namespace {

struct PendingSave {
  std::string bytes;
  ApplicationHandle::SaveDone done;
};

std::string starting_folder() {
  for (GUserDirectory kind : {G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DOWNLOAD}) {
    const char* folder = g_get_user_special_dir(kind);
    // The special folder may be unset or no longer exist, so the first one that is a real
    // directory wins, with home as the last resort.
    if (folder && g_file_test(folder, G_FILE_TEST_IS_DIR)) return folder;
  }
  return g_get_home_dir();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership back from the signal data, so every return below frees the bytes and the
  // callback.
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    // An accepted choice without a local path leaves `chosen` empty and is reported like a cancel.
    if (path) chosen = path.get();
  }
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);  // the reference gtk_file_chooser_native_new gave
  if (!chosen) return pending->done(std::optional<std::string>{});
  if (Result<void> written = write_file_durably(*chosen, pending->bytes); !written) {
    return pending->done(written.error());
  }
  pending->done(std::optional<std::string>{*chosen});
}

}  // namespace

void run_save_dialog(GtkWindow* parent, const std::string& title, const std::string& suggested_name,
                     std::string bytes, ApplicationHandle::SaveDone done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "保存(_S)", "取消(_C)");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, starting_folder().c_str());
  gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PendingSave{std::move(bytes), std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vellomira::shell::gtk
