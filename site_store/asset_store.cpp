#include "site_store/asset_store.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>

namespace vellomira::site_store {

namespace {
constexpr size_t kWindow = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
}  // namespace

std::optional<std::string> decompress_brotli(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  // The ring buffer is sized once from the stream's window instead of growing with the
  // output: each regrowth copied it and faulted in new pages, about a fifth of the time
  // spent serving the whole site.
  BrotliDecoderSetParameter(decoder.get(), BROTLI_DECODER_PARAM_DISABLE_RING_BUFFER_REALLOCATION, 1);

  std::string out;
  out.reserve(stream.size());
  const auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  size_t left = stream.size();

  for (;;) {
    // Input goes in 4096-byte windows; output is taken in 4096-byte windows
    // straight from the decoder's ring buffer, which saves a copy per window.
    size_t avail_in = std::min(left, kWindow);
    const uint8_t* window_start = next_in;
    size_t avail_out = 0;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, nullptr, nullptr);
    left -= static_cast<size_t>(next_in - window_start);

    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      size_t size = kWindow;
      const uint8_t* data = BrotliDecoderTakeOutput(decoder.get(), &size);
      if (out.size() + size > out.capacity()) {
        // Grow once to the size the ratio so far predicts, rather than
        // doubling several times (each regrowth copies and touches new pages).
        const size_t consumed = stream.size() - left;
        const size_t predicted =
            consumed == 0 ? 0 : static_cast<size_t>(static_cast<double>(out.size() + size) * stream.size() / consumed);
        out.reserve(std::max({predicted + predicted / 16 + kWindow, out.capacity() * 2, out.size() + size}));
      }
      out.append(reinterpret_cast<const char*>(data), size);
    }

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is damaged.
        if (left != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (left == 0) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

AssetStore::AssetStore(const AssetTable& table) : table_(&table) {}

AssetStore::AssetStore(std::unique_ptr<const AssetTable> table)
    : owned_(std::move(table)), table_(owned_.get()) {}

std::optional<std::string> AssetStore::get(std::string_view key) const {
  auto stream = table_->find(key);
  if (!stream) return std::nullopt;
  return decompress_brotli(*stream);
}

std::optional<std::string_view> AssetStore::stream(std::string_view key) const {
  return table_->find(key);
}

std::string AssetStore::fingerprint() const {
  std::vector<AssetEntry> entries = table_->entries();
  std::sort(entries.begin(), entries.end(), [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; });
  crypto_generichash_state state;
  unsigned char hash[16];
  crypto_generichash_init(&state, nullptr, 0, sizeof hash);
  for (const AssetEntry& entry : entries) {
    // Key and ETag each end with a NUL, which neither holds, so the pairs cannot run together.
    for (std::string_view part : {entry.key, entry.etag}) {
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(""), 1);
    }
  }
  crypto_generichash_final(&state, hash, sizeof hash);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

std::vector<std::string_view> AssetStore::keys() const {
  std::vector<std::string_view> out;
  for (const auto& entry : table_->entries()) out.push_back(entry.key);
  return out;
}

}  // namespace vellomira::site_store
