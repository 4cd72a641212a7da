/*
 * Checks a downloaded payload against a minisign signature and public key, both handed over as
 * base64 of a whole text file. verify_minisign() decodes that outer layer, has the two parsers
 * split the text into lines and decode the inner base64, compares key ids, and then checks two
 * Ed25519 signatures with the same key. The first covers the data or its hash, the second covers
 * the first signature plus the trusted comment. Success needs both, and any earlier fault ends the
 * run with its own error.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "common/utf8.h"

namespace vellomira::updater {
namespace {

Error invalid_encoding() { return make_error(ErrorKind::Minisign, kInvalidEncoding); }
Error unsupported() { return make_error(ErrorKind::Minisign, kUnsupportedAlgorithm); }

// sodium_init() returns 0 the first time and 1 when the library is already set up, so both count
// as ready. The static runs it once, even with several threads, and a failure is remembered for
// the rest of the process.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits off one line, dropping its LF or CR LF; false when no text is left.
bool next_line(std::string_view& rest, std::string_view& line) {
  // Only exhausted text gives false. A blank line in the middle gives true with an empty `line`,
  // and a final LF adds no extra line: "a\r\nb\n" yields "a", "b", then false.
  if (rest.empty()) return false;
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    line = rest;
    rest = {};
  } else {
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// Base64 inside the minisign texts: any fault there is an encoding fault of the data.
bool decode_exact(std::string_view b64, std::string& out) {
  auto decoded = decode_base64(b64);
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

}  // namespace

Expected<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return make_error(ErrorKind::Base64, "Failed to initialise the cryptography library");
  // Four characters make three bytes, and the extra 3 leaves room for an incomplete last group. 56
  // characters reserve 45 bytes; a 42-byte key record fills 42 of them and the resize below drops
  // the rest.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t out_len = 0;
  const char* end = nullptr;
  int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                             nullptr, &out_len, &end, sodium_base64_VARIANT_ORIGINAL);
  // Because an end pointer is passed, libsodium can report success after stopping early, so the
  // end has to be compared too. No characters are skipped: "QUJD" followed by a line feed fails
  // with symbol 10 at offset 4, while "QUI" without its padding gets the second message.
  if (rc != 0 || end != text.data() + text.size()) {
    std::size_t offset = end ? static_cast<std::size_t>(end - text.data()) : 0;
    if (offset < text.size() && text[offset] != '=')
      return make_error(ErrorKind::Base64, "Invalid base64 symbol " + std::to_string(static_cast<unsigned char>(text[offset])) +
                                               ", offset " + std::to_string(offset) + ".");
    return make_error(ErrorKind::Base64, "Invalid base64 length or padding.");
  }
  out.resize(out_len);
  return out;
}

Expected<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  std::string_view rest = text, comment, line;
  // The first line is a free comment and is ignored, as is anything after the second line.
  if (!next_line(rest, comment) || !next_line(rest, line)) return invalid_encoding();
  std::string raw;
  if (!decode_exact(line, raw)) return invalid_encoding();
  // The record is 2 algorithm letters, 8 bytes of key id and 32 bytes of key, 42 in all, which is
  // what keeps the copies below in bounds. Either letter pair is accepted and not stored: the
  // signature decides about pre-hashing.
  if (raw.size() != 42 || raw[0] != 'E' || (raw[1] != 'd' && raw[1] != 'D')) return unsupported();
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

Expected<MinisignSignature> parse_minisign_signature(std::string_view text) {
  static constexpr std::string_view kTrustedPrefix = "trusted comment: ";
  std::string_view rest = text, comment, sig_line, trusted_line, global_line;
  if (!next_line(rest, comment) || !next_line(rest, sig_line) || !next_line(rest, trusted_line) ||
      !next_line(rest, global_line))
    return invalid_encoding();
  std::string sig_raw, global_raw;
  // 74 bytes are 2 algorithm letters, 8 bytes of key id and a 64-byte signature.
  if (!decode_exact(sig_line, sig_raw) || sig_raw.size() != 74) return invalid_encoding();
  // The prefix is 17 characters long, so a line holding just the prefix passes and gives an empty
  // comment.
  if (trusted_line.size() <= 16 || !trusted_line.starts_with(kTrustedPrefix)) return invalid_encoding();
  if (!decode_exact(global_line, global_raw) || global_raw.size() != 64) return invalid_encoding();
  MinisignSignature sig;
  // Tested after the other lines, so a damaged global signature is reported as an encoding fault
  // even when the algorithm is unknown too.
  if (sig_raw[0] == 'E' && sig_raw[1] == 'd') sig.prehashed = false;
  else if (sig_raw[0] == 'E' && sig_raw[1] == 'D') sig.prehashed = true;
  else return unsupported();
  std::memcpy(sig.key_id.data(), sig_raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), sig_raw.data() + 10, 64);
  sig.trusted_comment = std::string(trusted_line.substr(kTrustedPrefix.size()));
  std::memcpy(sig.global_signature.data(), global_raw.data(), 64);
  return sig;
}

Status verify_minisign(std::span<const std::uint8_t> data, std::string_view signature_base64,
                       std::string_view pubkey_base64) {
  auto key_text = decode_base64(pubkey_base64);
  if (!key_text) return key_text.error();
  if (!is_valid_utf8(*key_text))
    return make_error(ErrorKind::SignatureNotUtf8,
                      "The public key could not be decoded, please check if it is a valid base64 string.");
  auto sig_text = decode_base64(signature_base64);
  if (!sig_text) return sig_text.error();
  if (!is_valid_utf8(*sig_text))
    return make_error(ErrorKind::SignatureNotUtf8,
                      "The signature " + std::string(signature_base64) +
                          " could not be decoded, please check if it is a valid base64 string. The signature must be "
                          "the contents of the `.sig` file made by the packaging tool, as a string.");

  auto key = parse_minisign_public_key(*key_text);
  if (!key) return key.error();
  auto sig = parse_minisign_signature(*sig_text);
  if (!sig) return sig.error();
  // Gives a clearer message than a failed verification would. The id is only a label; the checks
  // below decide.
  if (key->key_id != sig->key_id) return make_error(ErrorKind::Minisign, kDifferentKey);

  const Error failed = make_error(ErrorKind::Minisign, kVerificationFailed);
  if (sig->prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    static_assert(crypto_generichash_BYTES_MAX == 64, "minisign pre-hashes with BLAKE2b-512");
    // Unkeyed, with the full 64-byte output; another digest length would give a different hash and
    // no signature would match.
    if (crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0) != 0) return failed;
    if (crypto_sign_verify_detached(sig->signature.data(), digest.data(), digest.size(), key->key.data()) != 0)
      return failed;
  } else {
    if (crypto_sign_verify_detached(sig->signature.data(), data.data(), data.size(), key->key.data()) != 0)
      return failed;
  }
  // The signed message is the 64 raw signature bytes followed directly by the comment text,
  // without its prefix or line ending. A 20-byte comment makes 84 bytes. The algorithm letters and
  // key id are not part of it.
  std::vector<unsigned char> global_message(sig->signature.begin(), sig->signature.end());
  global_message.insert(global_message.end(), sig->trusted_comment.begin(), sig->trusted_comment.end());
  if (crypto_sign_verify_detached(sig->global_signature.data(), global_message.data(), global_message.size(),
                                  key->key.data()) != 0)
    return failed;
  return {};
}

}  // namespace vellomira::updater
