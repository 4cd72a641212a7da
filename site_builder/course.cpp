/*
 * Builds the site addresses of volumes and lessons, each extending the shorter one: lesson 120 of
 * volume 3 is at /vellomiratheon/vellomiratheon-03/120.html.
 */
#include "site_builder/course.h"

#include <cstdio>

namespace vellomira::site_builder {

std::string Volume::folder() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "vellomiratheon-%02d", number);
  return buffer;
}

std::string Volume::path() const { return "/vellomiratheon/" + folder(); }

std::string lesson_path(const Volume& volume, const Lesson& lesson) {
  return volume.path() + "/" + std::to_string(lesson.number) + ".html";
}

}  // namespace vellomira::site_builder
