// Whether a screen reader is running, as the desktop's accessibility bus tells it
// (org.a11y.Bus, property org.a11y.Status.ScreenReaderEnabled), followed while the reader
// runs. The pages use it to keep read-aloud from talking over the screen reader.
// UI thread only: the change callback runs there.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vellomira::shell::gtk {

class ScreenReaderWatcher {
 public:
  using Changed = std::function<void(bool enabled)>;

  // Asks the bus without waiting for it: off until the answer is in (and for good without
  // a session bus or an accessibility bus); `changed` is called on the main loop when the
  // answer or a later change differs from what was known. Nothing is called after destruction.
  static std::unique_ptr<ScreenReaderWatcher> start(Changed changed);
  virtual ~ScreenReaderWatcher() = default;

  virtual bool enabled() const = 0;
};

// The page script that tells a page of the app origin the state: `__vellomiraScreenReader`.
std::string screen_reader_script(bool enabled);

}  // namespace vellomira::shell::gtk
