/*
 * Files each resource with its type under a rising number that is not reused; closing drops only
 * the table's own reference.
 */
#include "shell/bridge/resource_table.h"

namespace vellomira::shell {

std::int64_t ResourceTable::add_typed(std::type_index type, std::shared_ptr<void> resource) {
  std::lock_guard lock(mutex_);
  const std::int64_t rid = next_rid_++;
  resources_.emplace(rid, std::make_pair(type, std::move(resource)));
  return rid;
}

bool ResourceTable::close(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  return resources_.erase(rid) != 0;
}

}  // namespace vellomira::shell
