// The bridge's message parsing: the forwarder's envelope, the call inside it, lone
// surrogates on the way in and out, and the app-origin test of the caller's address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/bridge/bridge_call.h"
#include "shell/bridge/lone_surrogates.h"

using namespace vellomira::shell;
using json = nlohmann::ordered_json;  // the bridge keeps the order of keys

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  (void)protect_lone_surrogates(input);
  (void)restore_lone_surrogates(input);

  auto call = parse_bridge_message(input);
  if (!call) return 0;
  if (!call->arguments.is_object()) std::abort();
  // What goes back to the page is always JSON text the page can read, and reads as what
  // was sent (lone surrogates included, which only the protected form lets us parse here).
  // to_json_text restores the protected pairs itself: restoring again would turn a marker
  // the page sent, followed by a private-use character, into a lone surrogate.
  const std::string back = to_json_text(call->arguments);
  const json again = json::parse(protect_lone_surrogates(back), nullptr, /*allow_exceptions=*/false);
  if (again.is_discarded() || again != call->arguments) std::abort();

  constexpr std::string_view origin = "http://vellomira.localhost";
  if (is_app_origin_address(call->caller_url, origin)) {
    const std::string_view rest = std::string_view(call->caller_url).substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') std::abort();
  }
  return 0;
}
