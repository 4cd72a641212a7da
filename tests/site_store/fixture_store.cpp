/*
 * Turns plain file maps into AssetStore objects by compressing each value with Brotli and moving
 * the streams into a MapAssetTable. store_of_files runs the whole path, while store_of_streams
 * enters halfway, so that a test can damage streams before the store is built.
 */
#include "tests/site_store/fixture_store.h"

#include <brotli/encode.h>

#include <stdexcept>

namespace vellomira::site_store::testing {

std::string compress(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  std::string out(size, '\0');
  // `size` goes in as the buffer's capacity and comes back as the stream's length, hence the
  // resize below.
  if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                             &size, reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("compression failed");
  }
  out.resize(size);
  return out;
}

std::map<std::string, std::string, std::less<>> compress_all(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string, std::less<>> streams;
  for (const auto& [key, bytes] : files) streams[key] = compress(bytes);
  return streams;
}

AssetStore store_of_streams(std::map<std::string, std::string, std::less<>> streams) {
  return AssetStore(std::make_unique<MapAssetTable>(std::move(streams)));
}

AssetStore store_of_files(const std::map<std::string, std::string>& files) {
  return store_of_streams(compress_all(files));
}

}  // namespace vellomira::site_store::testing
