#include "host/startup/command_handler.h"

#include <array>
#include <string_view>

#include "host/commands/open_url.h"
#include "host/commands/study_commands.h"
#include "host/commands/study_exchange.h"
#include "host/commands/wordlist_commands.h"
#include "host/runtime/task_runtime.h"
#include "host/update/update_commands.h"

namespace vellomira::host {
namespace {

using Command = void (*)(const shell::Application&, const shell::Invocation&);

struct Entry {
  std::string_view name;
  Command run;
  bool long_running = false;  // may take seconds: never on every worker at once
};

constexpr std::array<Entry, 17> kCommands{{
    {"open_url", open_url},
    {"check_for_update", check_for_update},
    {"download_and_install_update", download_and_install_update},
    {"do_install_update", do_install_update},
    {"study_record", study_record},
    {"study_mark", study_mark},
    {"study_grade", study_grade},
    {"study_notice", study_notice},
    {"study_export", study_export, true},
    {"study_import", study_import, true},
    {"wordlist_entries", wordlist_entries},
    {"wordlist_notice", wordlist_notice},
    {"wordlist_save", wordlist_save},
    {"wordlist_remove", wordlist_remove},
    {"wordlist_clear", wordlist_clear},
    {"wordlist_export", wordlist_export, true},
    {"wordlist_import", wordlist_import, true},
}};

}  // namespace

shell::CommandHandler command_handler() {
  return [](const shell::Application& app, shell::Invocation& call) {
    for (const Entry& entry : kCommands) {
      if (entry.name != call.command) continue;  // exact, case-sensitive names only
      // Each call runs in its own detached task; the task owns the call and settles it.
      TaskRuntime::Task task = [app, call = std::move(call), run = entry.run] { run(app, call); };
      if (entry.long_running) {
        TaskRuntime::shared().spawn_long(std::move(task));
      } else {
        TaskRuntime::shared().spawn(std::move(task));
      }
      return true;
    }
    return false;
  };
}

}  // namespace vellomira::host
