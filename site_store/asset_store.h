#pragma once
// The site's files, Brotli-compressed, looked up by key ("/index.html").
// Immutable; get() may run on any thread concurrently.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site_store/asset_table.h"

namespace vellomira::site_store {

class AssetStore {
 public:
  // Reads from a table that lives at least as long as the store.
  explicit AssetStore(const AssetTable& table);
  // Owns its table (fixture stores in tests).
  explicit AssetStore(std::unique_ptr<const AssetTable> table);

  // The decompressed file, or nullopt when the key is absent or its stream
  // does not decode. Nothing is cached: each call decodes into a new buffer.
  std::optional<std::string> get(std::string_view key) const;

  // The stored stream of a key, undecoded.
  std::optional<std::string_view> stream(std::string_view key) const;

  // The quoted strong validator of a key's file, without decoding anything.
  std::optional<std::string_view> etag(std::string_view key) const { return table_->etag(key); }

  // Hex digest of every key and ETag: equal for equal tables, different as soon as one
  // file is added, removed or changed. Names the web view's cache of this release.
  std::string fingerprint() const;

  // Every key, in no particular order.
  std::vector<std::string_view> keys() const;

  const AssetTable& table() const { return *table_; }

 private:
  std::shared_ptr<const AssetTable> owned_;
  const AssetTable* table_;
};

// Decodes one whole Brotli stream through 4096-byte input and output windows
// into a buffer first sized to the stream's length; nullopt when the stream is
// damaged, truncated or followed by stray bytes.
std::optional<std::string> decompress_brotli(std::string_view stream);

}  // namespace vellomira::site_store
