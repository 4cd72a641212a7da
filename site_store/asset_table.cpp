#include "site_store/asset_table.h"

#include <utility>

namespace vellomira::site_store {

MapAssetTable::MapAssetTable(std::map<std::string, std::string, std::less<>> streams)
    : streams_(std::move(streams)) {}

std::optional<std::string_view> MapAssetTable::find(std::string_view key) const {
  auto it = streams_.find(key);
  if (it == streams_.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::vector<AssetEntry> MapAssetTable::entries() const {
  std::vector<AssetEntry> out;
  out.reserve(streams_.size());
  for (const auto& [key, stream] : streams_) out.push_back({key, stream});
  return out;
}

}  // namespace vellomira::site_store
