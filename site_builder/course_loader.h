#pragma once
// Reads the course from the content folder: one folder per volume ("vellomiratheon-01"),
// holding "volume.txt" (its title) and one "<lesson number>.txt" per lesson.
#include <filesystem>

#include "site_builder/course.h"
#include "common/result.h"

namespace vellomira::site_builder {

Result<Course> load_course(const std::filesystem::path& content_dir);

}  // namespace vellomira::site_builder
