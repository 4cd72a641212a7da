/*
 * Checks verify_minisign against real signatures over a 100000-byte payload. The suite fixture
 * makes two keys, signs the payload file once in the prehashed and once in the legacy form, and
 * shares the results as read-only data. The failing tests copy a good signature, key or payload,
 * change one part, wrap the text in base64 again and pass the result to expect_failure. That
 * helper compares the exact message, so the tests also pin which check reports which kind of
 * damage.
 */
#include <gtest/gtest.h>

#include "tests/updater/support/test_support.h"
#include "updater/minisign.h"

namespace vellomira::updater {
namespace {

using testing::base64;
using testing::MinisignKey;
using testing::TempDir;

// The span only points into s, so the string has to outlive its use.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Splits on LF and drops it. A final newline adds no empty entry: "a\nb\n" gives "a" and "b". A CR
// would stay at the end of its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Ends the last line with a newline too, so lines_of gives the same lines back.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Keys and signatures are made once for the suite. Tests share them through the static pointers,
// so a test that needs a changed value has to copy it first.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first because both key paths lie under it.
    dir_ = new TempDir();
    key_ = new MinisignKey(dir_->path() / "key");
    other_ = new MinisignKey(dir_->path() / "other");
    payload_ = new std::string();
    // 7919 is 239 modulo 256, an odd step, so a run of 256 bytes holds each value once: 0, 239,
    // 222 and so on. The largest product stays within a 32-bit int.
    for (int i = 0; i < 100000; ++i) payload_->push_back(static_cast<char>((i * 7919) & 0xFF));
    // The tool signs a file, so the payload must be on disk before the sign calls. The same bytes
    // stay in memory for verification.
    testing::write_file(dir_->path() / "installer.exe", *payload_);
    prehashed_ = new std::string(key_->sign(dir_->path() / "installer.exe"));
    // The extra true asks for the legacy form, as the parse test confirms through its prehashed
    // flag.
    legacy_ = new std::string(key_->sign(dir_->path() / "installer.exe", true));
  }
  static void TearDownTestSuite() {
    delete prehashed_;
    delete legacy_;
    delete payload_;
    delete other_;
    delete key_;
    // The folder goes last, after the keys that were built on paths inside it.
    delete dir_;
  }

  // Every failure message, whatever the fault, keeps the public key out.
  static void expect_failure(const Status& result, const std::string& message, const std::string& what) {
    // A failed ASSERT returns only from this helper, so the caller's loop goes on to its next
    // case. The `what` text tells the cases apart in the output.
    ASSERT_FALSE(result) << what;
    EXPECT_EQ(result.error().message, message) << what;
    EXPECT_EQ(result.error().message.find(key_->pubkey_base64()), std::string::npos) << what;
    // The decoded public key is a comment line followed by the key line. Searching for that second
    // line catches a message that quotes the key without its outer base64.
    const std::string key_line = lines_of(*decode_base64(key_->pubkey_base64()))[1];
    EXPECT_EQ(result.error().message.find(key_line), std::string::npos) << what;
  }

  static TempDir* dir_;
  static MinisignKey* key_;
  static MinisignKey* other_;
  static std::string* payload_;
  static std::string* prehashed_;
  static std::string* legacy_;
};
TempDir* Minisign::dir_;
MinisignKey* Minisign::key_;
MinisignKey* Minisign::other_;
std::string* Minisign::payload_;
std::string* Minisign::prehashed_;
std::string* Minisign::legacy_;

TEST_F(Minisign, AcceptsPrehashedAndLegacySignaturesFromTheTool) {
  auto pre = parse_minisign_signature(*prehashed_);
  auto leg = parse_minisign_signature(*legacy_);
  // Both must have parsed before either is dereferenced below.
  ASSERT_TRUE(pre && leg);
  EXPECT_TRUE(pre->prehashed);
  EXPECT_FALSE(leg->prehashed);
  // The parsed comment comes without its "trusted comment: " prefix.
  EXPECT_EQ(pre->trusted_comment, "vellomira test release");
  EXPECT_TRUE(verify_minisign(bytes_of(*payload_), base64(*prehashed_), key_->pubkey_base64()));
  EXPECT_TRUE(verify_minisign(bytes_of(*payload_), base64(*legacy_), key_->pubkey_base64()));
  // CR LF line ends read the same.
  std::string crlf;
  for (const auto& l : lines_of(*prehashed_)) crlf += l + "\r\n";
  EXPECT_TRUE(verify_minisign(bytes_of(*payload_), base64(crlf), key_->pubkey_base64()));
}

TEST_F(Minisign, RejectsASignatureByAnotherKey) {
  // A key mismatch has its own message, apart from the one for a signature that does not verify.
  expect_failure(verify_minisign(bytes_of(*payload_), base64(*prehashed_), other_->pubkey_base64()), kDifferentKey,
                 "other key");
}

TEST_F(Minisign, RejectsAFlippedBitInTheData) {
  for (const std::string* sig : {prehashed_, legacy_}) {
    // The first, middle and last byte, offsets 0, 50000 and 99999, are each tried with the lowest
    // and highest bit. Damage at either end or in the middle must therefore be noticed in both
    // signature forms.
    for (std::size_t pos : {std::size_t{0}, payload_->size() / 2, payload_->size() - 1}) {
      for (int bit : {0, 7}) {
        std::string data = *payload_;
        data[pos] = static_cast<char>(data[pos] ^ (1 << bit));
        expect_failure(verify_minisign(bytes_of(data), base64(*sig), key_->pubkey_base64()), kVerificationFailed,
                       "data byte " + std::to_string(pos));
      }
    }
  }
}

TEST_F(Minisign, RejectsAFlippedBitAnywhereInTheSignature) {
  const auto lines = lines_of(*prehashed_);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature. The signature line decodes to 74 bytes: 2 for the algorithm, 8 for the key id and
  // 64 for the signature itself.
  const std::string sig_raw = *decode_base64(lines[1]);
  const std::string global_raw = *decode_base64(lines[3]);
  ASSERT_EQ(sig_raw.size(), 74u);
  for (std::size_t i = 0; i < sig_raw.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string raw = sig_raw;
      raw[i] = static_cast<char>(raw[i] ^ (1 << bit));
      auto changed = lines;
      changed[1] = base64(raw);
      // Flipping "D" to "d" only switches to the legacy kind, which then fails to verify.
      const bool algorithm_still_known = i == 1 && bit == 5;
      // The expected message follows the field that was hit. Bytes 0 and 1 give an unsupported
      // algorithm except for the D to d flip, bytes 2 to 9 change the key id, and bytes 10 to 73
      // break the signature. Of the 592 flips, 15 are unsupported, 1 is the legacy switch, 64 name
      // a different key and 512 fail to verify.
      const char* expected = i < 2 ? (algorithm_still_known ? kVerificationFailed : kUnsupportedAlgorithm)
                                   : i < 10 ? kDifferentKey : kVerificationFailed;
      expect_failure(verify_minisign(bytes_of(*payload_), base64(join_lines(changed)), key_->pubkey_base64()), expected,
                     "signature byte " + std::to_string(i) + " bit " + std::to_string(bit));
    }
  }
  for (std::size_t i = 0; i < global_raw.size(); ++i) {
    std::string raw = global_raw;
    // One flip per byte is enough here, since the whole line is signature and no byte leads to
    // another message.
    raw[i] = static_cast<char>(raw[i] ^ 1);
    auto changed = lines;
    changed[3] = base64(raw);
    expect_failure(verify_minisign(bytes_of(*payload_), base64(join_lines(changed)), key_->pubkey_base64()),
                   kVerificationFailed, "global signature byte " + std::to_string(i));
  }
  // "trusted comment: " is 17 characters, so the flips start at the comment's own text. The global
  // signature covers that text, which is why a changed letter fails to verify. Damage to the
  // prefix is an encoding error instead.
  for (std::size_t i = 17; i < lines[2].size(); ++i) {
    auto changed = lines;
    changed[2][i] = static_cast<char>(changed[2][i] ^ 1);
    expect_failure(verify_minisign(bytes_of(*payload_), base64(join_lines(changed)), key_->pubkey_base64()),
                   kVerificationFailed, "trusted comment byte " + std::to_string(i));
  }
}

TEST_F(Minisign, ReportsMalformedSignaturesAndKeys) {
  const auto lines = lines_of(*prehashed_);
  const std::string key_text = *decode_base64(key_->pubkey_base64());
  // FF and FE do not occur in UTF-8. The outer base64 is still valid, so the failure comes after
  // decoding and the message quotes the encoded text.
  const std::string not_utf8 = base64("untrusted comment: \xff\xfe\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3]);
  // Swaps one line of the good signature and encodes the whole again, leaving the other lines
  // intact.
  auto with_line = [&](std::size_t index, const std::string& text) {
    auto changed = lines;
    changed[index] = text;
    return base64(join_lines(changed));
  };
  struct Case { std::string what; std::string signature; std::string pubkey; std::string message; };
  // The symbol numbers are character codes: 33 is "!" and 32 is the space. Lengths miss by one
  // where they can, 73 bytes for 74 and 63 for 64, and "trusted comment:" lacks only its final
  // space. The 10-byte public key starts with a known algorithm, yet its wrong length is reported
  // as an unsupported algorithm.
  const std::vector<Case> cases = {
      {"signature not base64", "!!!!", key_->pubkey_base64(), "Invalid base64 symbol 33, offset 0."},
      {"signature bad padding", "QUJD=", key_->pubkey_base64(), "Invalid base64 length or padding."},
      {"public key not base64", base64(*prehashed_), "a b", "Invalid base64 symbol 32, offset 1."},
      {"signature not UTF-8", not_utf8, key_->pubkey_base64(),
       "The signature " + not_utf8 +
           " could not be decoded, please check if it is a valid base64 string. The signature must be the contents "
           "of the `.sig` file made by the packaging tool, as a string."},
      {"three lines", base64(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"), key_->pubkey_base64(),
       kInvalidEncoding},
      {"signature line not base64", with_line(1, "###"), key_->pubkey_base64(), kInvalidEncoding},
      {"signature line too short", with_line(1, base64(std::string(73, 'E'))), key_->pubkey_base64(),
       kInvalidEncoding},
      {"trusted comment too short", with_line(2, "trusted comment:"), key_->pubkey_base64(), kInvalidEncoding},
      {"trusted comment prefix missing", with_line(2, "untrusted comment: x"), key_->pubkey_base64(), kInvalidEncoding},
      {"global signature too short", with_line(3, base64(std::string(63, 'x'))), key_->pubkey_base64(),
       kInvalidEncoding},
      {"unknown algorithm", with_line(1, base64("Xx" + decode_base64(lines[1])->substr(2))), key_->pubkey_base64(),
       kUnsupportedAlgorithm},
      {"public key one line", base64(*prehashed_), base64(lines_of(key_text)[0] + "\n"), kInvalidEncoding},
      {"public key wrong length", base64(*prehashed_), base64(lines_of(key_text)[0] + "\n" + base64("Ed12345678") + "\n"),
       kUnsupportedAlgorithm},
      {"public key wrong algorithm", base64(*prehashed_),
       base64(lines_of(key_text)[0] + "\n" + base64("Xd" + decode_base64(lines_of(key_text)[1])->substr(2)) + "\n"),
       kUnsupportedAlgorithm},
  };
  for (const auto& c : cases) expect_failure(verify_minisign(bytes_of(*payload_), c.signature, c.pubkey), c.message, c.what);
}

}  // namespace
}  // namespace vellomira::updater
