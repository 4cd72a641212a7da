#include "shell/gtk/render_node.h"

#include <string>
#include <system_error>

namespace vellomira::shell::gtk {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_folder, error)) {
    // A card node alone (cardN) serves display only; rendering goes through renderDN.
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace vellomira::shell::gtk
