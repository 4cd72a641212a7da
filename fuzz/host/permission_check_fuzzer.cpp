// The permission check of page commands against the shipped grant table, and the glob
// matcher it uses, over arbitrary command keys, labels and caller addresses.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/permissions/permission_manifest.h"

using namespace vellomira;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string key = in.ConsumeRandomLengthString(128);
  const std::string window = in.ConsumeRandomLengthString(32);
  const std::string webview = in.ConsumeRandomLengthString(32);
  const bool local = in.ConsumeBool();
  const std::string pattern = in.ConsumeRandomLengthString(64);
  const std::string caller = in.ConsumeRemainingBytesAsString();

  static const auto manifest = host::PermissionManifest::shipped();
  const shell::CommandAccess access = manifest->check(key, window, webview, local, caller);
  if (manifest->is_denied(key) && access != shell::CommandAccess::refused) std::abort();
  // A remote caller gets nothing without a grant that names its address.
  if (!local && access == shell::CommandAccess::platform &&
      manifest->find_grants(key, window, webview, host::CallerOrigin{false, caller}).empty())
    std::abort();

  (void)host::glob_matches(pattern, caller);
  // A text holding NUL matches nothing by design; any other text matches "*".
  if (caller.find('\0') == std::string::npos && !host::glob_matches("*", caller)) std::abort();
  return 0;
}
