#pragma once
#include <string>

#include "site_builder/course.h"

namespace vellomira::site_builder {

// Which entry a page marks as current: a lesson (and so its volume as ancestor),
// a volume alone, or nothing (0 for both).
struct MenuState {
  int volume = 0;
  int lesson = 0;
};

// The sidebar menu `ul.summary`; identical on every page but for the state classes.
std::string render_menu(const Course& course, const std::string& menu_name, MenuState state);

}  // namespace vellomira::site_builder
