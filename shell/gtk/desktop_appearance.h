// The desktop's colour preferences, read where the desktop publishes them and followed
// while the reader runs: the XDG desktop portal's appearance settings first; without a
// portal, GNOME's interface settings; with neither, light at normal contrast.
// UI thread only: the change callback runs there.
#pragma once

#include <functional>
#include <memory>

namespace vellomira::shell::gtk {

struct DesktopAppearance {
  bool dark = false;
  bool high_contrast = false;
  bool operator==(const DesktopAppearance&) const = default;
};

class DesktopAppearanceWatcher {
 public:
  using Changed = std::function<void(const DesktopAppearance&)>;

  // Asks the desktop without waiting for it: `changed` is called on the main loop once the
  // answer is in (also when it is light at normal contrast, so that it is always applied
  // once), and again whenever the desktop changes it. Nothing is called after destruction.
  static std::unique_ptr<DesktopAppearanceWatcher> start(Changed changed);
  virtual ~DesktopAppearanceWatcher() = default;

  // Light at normal contrast until the first answer.
  virtual DesktopAppearance current() const = 0;
};

}  // namespace vellomira::shell::gtk
