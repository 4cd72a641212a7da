// The page event listeners of every window: "plugin:event|listen" adds one, "unlisten"
// removes it, "emit" and "emit_to" find who hears an event. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomira::shell {

// The app's pages listen to a few events each; the bound keeps a page that registers
// listeners in a loop from growing the reader, and an emit from running a callback in it
// more often than this.
inline constexpr std::size_t kMaxListenersPerWindow = 256;

class EventHub {
 public:
  struct Listener {
    std::string window_label;
    std::string event;
    std::int64_t event_id;
    std::int64_t handler_id;  // the page callback to run
  };

  // Nothing when the window already holds kMaxListenersPerWindow.
  std::optional<std::int64_t> listen(std::string window_label, std::string event, std::int64_t handler_id);
  // False when the window holds no such listener.
  bool unlisten(std::string_view window_label, std::int64_t event_id);
  // A window's page went away (a new document, or the window closed): its listeners too.
  void forget_window(std::string_view window_label);
  // Who hears `event`: every window, or only the window labelled `only_window`.
  std::vector<Listener> listeners_of(std::string_view event, std::optional<std::string_view> only_window) const;

 private:
  mutable std::mutex mutex_;
  std::int64_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

// Event names are words of letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

}  // namespace vellomira::shell
