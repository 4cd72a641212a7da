/*
 * Keeps compressed streams in memory by key, each with an ETag computed once at construction, so
 * lookups do no hashing. find, etag and entries hand out views into the table's own strings, which
 * are valid only while the table lives.
 */
#include "site_store/asset_table.h"

#include <sodium.h>

#include <utility>

namespace vellomira::site_store {

namespace {
// Quoted hex BLAKE2b digest, as the table generator makes for the embedded site.
std::string digest_etag(std::string_view bytes) {
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  // The quotes belong to the ETag's value: 16 bytes give 32 hex digits, so 34 characters in all.
  return '"' + std::string(hex) + '"';
}
}  // namespace

MapAssetTable::MapAssetTable(std::map<std::string, std::string, std::less<>> streams) {
  for (auto& [key, stream] : streams) {
    // Must come before the stream is moved away below. The digest covers the stored stream, not
    // the decoded file.
    std::string etag = digest_etag(stream);
    entries_.emplace(key, Stored{std::move(stream), std::move(etag)});
  }
}

std::optional<std::string_view> MapAssetTable::find(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return std::string_view(it->second.stream);
}

std::optional<std::string_view> MapAssetTable::etag(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return std::string_view(it->second.etag);
}

std::vector<AssetEntry> MapAssetTable::entries() const {
  std::vector<AssetEntry> out;
  out.reserve(entries_.size());
  for (const auto& [key, stored] : entries_) out.push_back({key, stored.stream, stored.etag});
  return out;
}

}  // namespace vellomira::site_store
