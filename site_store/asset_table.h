#pragma once
// Read-only key -> Brotli stream map that an AssetStore reads from. The
// embedded site is one implementation; tests build their own.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomira::site_store {

struct AssetEntry {
  std::string_view key;
  std::string_view stream;
  std::string_view etag;  // quoted strong validator; changes whenever the file does
};

class AssetTable {
 public:
  virtual ~AssetTable() = default;
  // The stored stream of exactly this key (case-sensitive), if any.
  virtual std::optional<std::string_view> find(std::string_view key) const = 0;
  // The ETag of exactly this key, found without decoding anything.
  virtual std::optional<std::string_view> etag(std::string_view key) const = 0;
  // Every entry, in no particular order.
  virtual std::vector<AssetEntry> entries() const = 0;
};

// A table held in memory: key -> already-compressed stream. Its ETags are digests of
// the streams, which change whenever the file does.
class MapAssetTable final : public AssetTable {
 public:
  explicit MapAssetTable(std::map<std::string, std::string, std::less<>> streams);
  std::optional<std::string_view> find(std::string_view key) const override;
  std::optional<std::string_view> etag(std::string_view key) const override;
  std::vector<AssetEntry> entries() const override;

 private:
  struct Stored {
    std::string stream;
    std::string etag;
  };
  std::map<std::string, Stored, std::less<>> entries_;
};

}  // namespace vellomira::site_store
