/*
 * Presents the blob and index linked into the executable as an AssetTable. A lookup asks the
 * generated index for the key and turns the entry's offset and length into a view of the blob,
 * copying no stream bytes; an ETag comes from the index alone.
 */
#include "site_store/embedded_site.h"

#include "site_store/generated_index.h"

// The Brotli streams, placed in read-only data by the generated assembler source.
extern "C" const char vellomira_site_blob[];

namespace vellomira::site_store {

namespace {

class EmbeddedAssetTable final : public AssetTable {
 public:
  std::optional<std::string_view> find(std::string_view key) const override {
    const auto entry = generated::find_in_index(key);
    if (!entry) return std::nullopt;
    return std::string_view(vellomira_site_blob + entry->offset, entry->length);
  }

  std::optional<std::string_view> etag(std::string_view key) const override {
    const auto entry = generated::find_in_index(key);
    if (!entry) return std::nullopt;
    return entry->etag;
  }

  std::vector<AssetEntry> entries() const override {
    std::vector<AssetEntry> out;
    for (const auto& entry : generated::index_entries()) {
      out.push_back({entry.key, std::string_view(vellomira_site_blob + entry.offset, entry.length), entry.etag});
    }
    return out;
  }
};

}  // namespace

const AssetStore& embedded_asset_store() {
  static const EmbeddedAssetTable table;
  // Must follow the table its constructor takes: both are built in this order on the first call.
  static const AssetStore store(table);
  return store;
}

}  // namespace vellomira::site_store
