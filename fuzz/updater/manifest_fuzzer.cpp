// Update manifest parsing and platform resolution. Errors must be values: an escaping
// exception is a crash here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "updater/manifest.h"

using namespace vellomira::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // With exceptions off, text that is not JSON comes back as a discarded value and ends the run
  // quietly.
  const auto document = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return 0;
  auto manifest = UpdateManifest::from_json(document);
  if (!manifest) {
    // A refusal must say why, so an empty message counts as a failure.
    if (manifest.error().message.empty()) std::abort();
    return 0;
  }
  (void)manifest->describe();
  const auto candidates = platform_candidates("linux", "x86_64", "deb");
  (void)resolve_platform_entry(*manifest, std::nullopt, candidates, nullptr);
  (void)resolve_platform_entry(*manifest, std::string("windows-x86_64"), candidates, nullptr);
  // The platforms map is optional. When present, each of its keys must be found again through
  // entry_for and lead to the same URL.
  if (manifest->platforms)
    for (const auto& [key, entry] : *manifest->platforms)
      if (!manifest->entry_for(key) || manifest->entry_for(key)->url != entry.url) std::abort();
  return 0;
}
