/*
 * Rejects all three update commands at once with the same message, reading neither the arguments
 * nor the application, so a page's call settles immediately and nothing is downloaded.
 */
#include "host/commands/update_commands.h"

namespace vellomira::host {

void check_for_update(const shell::Application&, const shell::Invocation& call) {
  call.reject("the update facility is not part of this build yet");
}
void download_and_install_update(const shell::Application&, const shell::Invocation& call) {
  call.reject("the update facility is not part of this build yet");
}
void do_install_update(const shell::Application&, const shell::Invocation& call) {
  call.reject("the update facility is not part of this build yet");
}

}  // namespace vellomira::host
