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

  // Reads the preferences now (waiting briefly for a portal that is starting) and calls
  // `changed` whenever the desktop changes them later.
  static std::unique_ptr<DesktopAppearanceWatcher> start(Changed changed);
  virtual ~DesktopAppearanceWatcher() = default;

  virtual DesktopAppearance current() const = 0;
};

}  // namespace vellomira::shell::gtk
