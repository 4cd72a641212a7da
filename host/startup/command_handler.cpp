#include "host/startup/command_handler.h"

namespace vellomira::host {

shell::CommandHandler command_handler() {
  // No command yet: every call is reported as not handled, and the bridge rejects it.
  return [](const shell::Application&, shell::Invocation&) { return false; };
}

}  // namespace vellomira::host
