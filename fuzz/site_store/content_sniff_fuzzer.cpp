// The content sniffer and the content-type choice over arbitrary bytes and paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "site_store/content_type.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the path, the rest the body.
  const std::size_t cut = input.find('\n');
  const std::string_view path = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
  const std::string_view bytes = cut == std::string_view::npos ? input : input.substr(cut + 1);

  if (auto sniffed = vellomira::site_store::sniff_content_type(bytes); sniffed && sniffed->empty()) std::abort();
  if (vellomira::site_store::content_type_for_suffix(path).empty()) std::abort();
  if (vellomira::site_store::choose_content_type(bytes, path).empty()) std::abort();
  return 0;
}
