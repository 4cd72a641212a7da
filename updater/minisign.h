#pragma once
// Detached minisign signatures: the legacy kind ("Ed", over the data) and the
// pre-hashed kind ("ED", over the BLAKE2b-512 hash of the data), with the global
// signature over the signature and its trusted comment. Cryptography is libsodium's.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "updater/error.h"

namespace vellomira::updater {

inline constexpr const char* kInvalidEncoding = "Invalid encoding in minisign data";
inline constexpr const char* kUnsupportedAlgorithm = "This signature algorithm is not supported by this implementation";
inline constexpr const char* kDifferentKey = "The signature was created with a different key than the one provided";
inline constexpr const char* kVerificationFailed = "The signature verification failed";

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard alphabet with padding; the error carries the decoder's message.
Expected<std::string> decode_base64(std::string_view text);

// Parse the text of a public-key file / a signature file (already base64-decoded).
Expected<MinisignPublicKey> parse_minisign_public_key(std::string_view text);
Expected<MinisignSignature> parse_minisign_signature(std::string_view text);

// Verifies `data` against `signature_base64` (base64 of the whole .sig file text) and
// `pubkey_base64` (base64 of the whole public-key file text). The public key never
// appears in a failure message.
Status verify_minisign(std::span<const std::uint8_t> data, std::string_view signature_base64,
                       std::string_view pubkey_base64);

}  // namespace vellomira::updater
