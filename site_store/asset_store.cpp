#include "site_store/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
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

  std::string out;
  out.reserve(stream.size());
  std::array<uint8_t, kWindow> window;
  const auto* next = reinterpret_cast<const uint8_t*>(stream.data());
  size_t left = stream.size();

  for (;;) {
    size_t avail_in = std::min(left, kWindow);
    const uint8_t* next_in = next;
    size_t avail_out = window.size();
    uint8_t* next_out = window.data();
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    left -= static_cast<size_t>(next_in - next);
    next = next_in;
    out.append(reinterpret_cast<const char*>(window.data()), window.size() - avail_out);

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

std::vector<std::string_view> AssetStore::keys() const {
  std::vector<std::string_view> out;
  for (const auto& entry : table_->entries()) out.push_back(entry.key);
  return out;
}

}  // namespace vellomira::site_store
