// RFC 3339 timestamps and semantic versions: what parses, formats and parses back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updater/rfc3339.h"
#include "updater/version.h"

using namespace vellomira;
using namespace vellomira::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto t = parse_rfc3339(input)) {
    (void)t->unix_seconds();
    // A time that parses may still fail to format, so only text that was produced has to parse
    // back to an equal value.
    if (auto text = format_rfc3339(*t)) {
      auto again = parse_rfc3339(*text);
      if (!again || !(*again == *t)) std::abort();
    }
  }

  if (auto v = parse_version(input)) {
    auto again = parse_version(v->to_string());
    // The comparison includes build metadata, so a to_string that dropped "+build" would be caught
    // here.
    if (!again || compare_including_build(*again, *v) != 0) std::abort();
    // The order must be strict: no version is newer than itself.
    if (is_newer(*v, *v)) std::abort();
  }
  return 0;
}
