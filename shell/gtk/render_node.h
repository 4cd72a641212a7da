#pragma once

#include <filesystem>

namespace vellomira::shell::gtk {

// Whether the machine has a GPU the web engine can render with: a DRM render node
// (renderD*) in `dri_folder`. Without one the engine composites every frame through the
// software GL rasterizer, which on a two-core machine took about three times as long per
// frame (a click's pop-over waited for it) and a fifth more memory than its own CPU
// rendering, so windows are then told to render on the CPU.
bool has_gpu_render_node(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace vellomira::shell::gtk
