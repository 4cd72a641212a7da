#pragma once
// Interface of the index source that vellomira-asset-table-gen writes for the
// built site (vellomira_embedded_site only).
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vellomira::site_store::generated {

struct IndexEntry {
  std::string_view key;
  std::size_t offset;  // into the stream blob
  std::size_t length;
  std::string_view etag;  // quoted strong validator, fixed when the table is built
};

std::optional<IndexEntry> find_in_index(std::string_view key);
std::vector<IndexEntry> index_entries();

}  // namespace vellomira::site_store::generated
