#pragma once
// Brotli streams of the site's distinct file contents, each checked by
// decoding it again, and kept in a cache folder keyed by content so that a
// rebuild recompresses only what changed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellomira::site_store::generator {

struct CompressionStats {
  size_t compressed = 0;  // streams made now
  size_t from_cache = 0;  // streams taken from the cache
};

// Quality 11, 22-bit window.
std::string brotli_compress(std::string_view bytes);

// Hex BLAKE2b-256 of the bytes: the cache file name of their stream.
std::string content_digest(std::string_view bytes);

// One stream per content, in the same order. Throws when a stream does not
// decode back to its content. Uses `jobs` threads. Cache entries that were
// not needed this time are removed.
std::vector<std::string> compress_all(const std::vector<std::string_view>& contents,
                                      const std::filesystem::path& cache_dir, unsigned jobs,
                                      CompressionStats& stats);

}  // namespace vellomira::site_store::generator
