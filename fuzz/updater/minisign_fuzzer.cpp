// Minisign public-key and signature parsing and verification. The input is three parts
// split on the first two NUL bytes: data, signature (base64 of the .sig text), public
// key (base64 of the key file text); the seeds are real signatures made by minisign.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "updater/minisign.h"

using namespace vellomira::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(bytes), size);
  auto next = [&rest] {
    const std::size_t cut = rest.find('\0');
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    return part;
  };
  const std::string_view data = next();
  const std::string_view signature = next();
  const std::string_view key = next();

  (void)parse_minisign_public_key(rest);
  (void)parse_minisign_signature(rest);
  if (auto text = decode_base64(signature)) (void)parse_minisign_signature(*text);
  bool real_key = false;
  if (auto text = decode_base64(key)) real_key = bool(parse_minisign_public_key(*text));
  const auto data_bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  if (auto verified = verify_minisign(data_bytes, signature, key); !verified) {
    if (verified.error().message.empty()) std::abort();
    // A real public key never appears in a failure message (unless the signature text,
    // which may be quoted, holds it).
    if (real_key && signature.find(key) == std::string_view::npos &&
        verified.error().message.find(key) != std::string::npos)
      std::abort();
  }
  return 0;
}
