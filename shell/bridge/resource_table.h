// Objects a page holds by number between calls (an update found by a check, downloaded
// bytes): "plugin:updater|check" adds one, later calls name it, "plugin:resources|close"
// drops it. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

namespace vellomira::shell {

class ResourceTable {
 public:
  template <class T>
  std::int64_t add(std::shared_ptr<T> resource) {
    return add_typed(std::type_index(typeid(T)), std::move(resource));
  }
  // The resource, if it exists and is a T (a page may name any number).
  template <class T>
  std::shared_ptr<T> get(std::int64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end() || it->second.first != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.second);
  }
  bool close(std::int64_t rid);

 private:
  std::int64_t add_typed(std::type_index type, std::shared_ptr<void> resource);

  mutable std::mutex mutex_;
  std::int64_t next_rid_ = 1;
  std::map<std::int64_t, std::pair<std::type_index, std::shared_ptr<void>>> resources_;
};

}  // namespace vellomira::shell
