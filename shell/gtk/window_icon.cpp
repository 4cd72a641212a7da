/*
 * Wraps the icon's pixels in a pixbuf without copying them, so `icon.rgba` must outlive the
 * returned image.
 */
#include "shell/gtk/window_icon.h"

namespace vellomira::shell::gtk {

GObjectPtr<GdkPixbuf> icon_pixbuf(const config::RgbaImage& icon) {
  // Four bytes per pixel: 32 x 32 needs 4096. An empty icon passes the size test (0 == 0), so
  // width is checked too.
  if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0) return nullptr;
  const GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                         static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                         static_cast<int>(icon.width * 4)));
}

}  // namespace vellomira::shell::gtk
