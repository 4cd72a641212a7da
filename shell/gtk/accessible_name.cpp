#include "shell/gtk/accessible_name.h"

#include <atk/atk.h>

namespace vellomira::shell::gtk {
namespace {

std::string& application_name() {
  static std::string name;
  return name;
}

}  // namespace

void name_accessible_application(const std::string& name) {
  AtkObject* root = atk_get_root();
  if (!root) return;  // no accessibility support in this session
  application_name() = name;
  // GTK 3's root class answers the program name and ignores a name set on the object, so its
  // answer is replaced. GTK 4 takes the application's name from the desktop entry instead;
  // drop this when the shell moves to it.
  ATK_OBJECT_GET_CLASS(root)->get_name = [](AtkObject*) -> const gchar* { return application_name().c_str(); };
}

}  // namespace vellomira::shell::gtk
