/*
 * Keeps the listeners of all windows in one flat list under one mutex, which every EventHub method
 * holds while it runs. A listener is removed by window label and event id together, so a page that
 * names another window's id removes nothing. Lookups return copies, so the caller can run page
 * callbacks after the lock is released.
 */
#include "shell/bridge/event_hub.h"

#include <algorithm>
#include <cctype>

namespace vellomira::shell {

std::optional<std::int64_t> EventHub::listen(std::string window_label, std::string event, std::int64_t handler_id) {
  std::lock_guard lock(mutex_);
  // Counted and added under the same lock, so two threads cannot both take the last place: with
  // 255 held, one gets in and the next gets nothing.
  const auto held = std::count_if(listeners_.begin(), listeners_.end(),
                                  [&](const Listener& l) { return l.window_label == window_label; });
  if (static_cast<std::size_t>(held) >= kMaxListenersPerWindow) return std::nullopt;
  const std::int64_t id = next_id_++;
  listeners_.push_back({std::move(window_label), std::move(event), id, handler_id});
  return id;
}

bool EventHub::unlisten(std::string_view window_label, std::int64_t event_id) {
  std::lock_guard lock(mutex_);
  const auto before = listeners_.size();
  std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label && l.event_id == event_id; });
  return listeners_.size() != before;
}

void EventHub::forget_window(std::string_view window_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label; });
}

std::vector<EventHub::Listener> EventHub::listeners_of(std::string_view event,
                                                       std::optional<std::string_view> only_window) const {
  std::lock_guard lock(mutex_);
  std::vector<Listener> found;
  for (const Listener& l : listeners_) {
    if (l.event == event && (!only_window || l.window_label == *only_window)) found.push_back(l);
  }
  return found;
}

bool is_valid_event_name(std::string_view name) {
  // all_of is true for an empty range, so an empty name needs its own test.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

}  // namespace vellomira::shell
