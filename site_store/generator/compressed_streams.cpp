/*
 * Turns file contents into verified Brotli streams, reusing those a cache folder already holds.
 * compress_all names each cache entry by the digest of its content, then lets a group of threads
 * take contents from a shared counter; each stream, cached or new, is decoded and compared with
 * its content before it is accepted. The first failure stops the hand-out of work and is rethrown
 * once all threads have joined.
 */
#include "site_store/generator/compressed_streams.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

#include "site_store/generator/site_files.h"
#include "site_store/asset_store.h"

namespace vellomira::site_store::generator {

namespace fs = std::filesystem;

namespace {
constexpr int kQuality = 11;
constexpr int kWindowBits = 22;
// Bump when the encoder settings change, so old cache entries are not reused.
constexpr std::string_view kCacheVersion = "q11-w22-v1";
}  // namespace

std::string brotli_compress(std::string_view bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;  // the bound overflows only for absurd sizes
  std::string out(size, '\0');
  // size goes in as the capacity of out and comes back as the length written, hence the resize
  // below.
  if (!BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string content_digest(std::string_view bytes) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

std::vector<std::string> compress_all(const std::vector<std::string_view>& contents, const fs::path& cache_root,
                                      unsigned jobs, CompressionStats& stats) {
  // A repeated call returns 1, so only a negative result is a failure. This has to come before the
  // digests, which use libsodium.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  const fs::path cache_dir = cache_root / kCacheVersion;
  fs::create_directories(cache_dir);

  std::vector<std::string> names(contents.size());
  for (size_t i = 0; i < contents.size(); ++i) names[i] = content_digest(contents[i]) + ".br";

  // Largest first, so the last file to finish is a small one.
  std::vector<size_t> order(contents.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return contents[a].size() > contents[b].size(); });

  std::vector<std::string> streams(contents.size());
  std::atomic<size_t> next{0}, compressed{0}, cached{0};
  std::mutex error_mutex;
  std::exception_ptr error;

  auto work = [&] {
    // fetch_add hands each position to one worker only, so no two threads write the same element
    // of streams and that vector needs no lock.
    for (size_t n; (n = next.fetch_add(1)) < order.size();) {
      const size_t i = order[n];
      try {
        const fs::path cache_file = cache_dir / names[i];
        std::error_code ec;
        if (fs::is_regular_file(cache_file, ec)) {
          std::string stream = read_file(cache_file);
          // A damaged cache entry is made again rather than trusted.
          if (decompress_brotli(stream) == contents[i]) {
            streams[i] = std::move(stream);
            ++cached;
            continue;
          }
        }
        std::string stream = brotli_compress(contents[i]);
        if (decompress_brotli(stream) != contents[i]) {
          throw std::runtime_error("Brotli stream does not decode to its file (content " + names[i] + ")");
        }
        write_file_atomically(cache_file, stream);
        streams[i] = std::move(stream);
        ++compressed;
      } catch (...) {
        std::lock_guard lock(error_mutex);
        if (!error) error = std::current_exception();
        // Makes the other workers' next fetch_add land past the end; a file already in progress is
        // still finished.
        next = order.size();
      }
    }
  };

  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread works too: jobs = 4 starts three threads, and 0 or 1
  // starts none.
  for (unsigned t = 1; t < std::max(1u, jobs); ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  // Rethrown before the clean-up below, so a failed run removes nothing from the cache.
  if (error) std::rethrow_exception(error);

  // Drop entries of contents the site no longer has.
  const std::set<std::string> wanted(names.begin(), names.end());
  for (const fs::directory_entry& entry : fs::directory_iterator(cache_dir)) {
    if (!wanted.count(entry.path().filename().string())) fs::remove(entry.path());
  }

  stats.compressed = compressed;
  stats.from_cache = cached;
  return streams;
}

}  // namespace vellomira::site_store::generator
