/*
 * Reads the content folder into a Course and returns the first error it meets. load_course gathers
 * the volume numbers from the folder names, then has load_volume read each folder in ascending
 * order. load_volume takes the title from volume.txt, parses the lesson files and sorts them. A
 * last pass over the whole book checks the lesson numbers across volume borders.
 */
#include "site_builder/course_loader.h"

#include <algorithm>
#include <regex>
#include <set>

#include "site_builder/lesson_source.h"
#include "common/read_file.h"

namespace vellomira::site_builder {

namespace fs = std::filesystem;

namespace {
Result<Volume> load_volume(const fs::path& dir, int number) {
  Volume volume;
  volume.number = number;
  const std::string where = dir.filename().string();
  auto volume_text = read_file(dir / "volume.txt");
  if (!volume_text) return volume_text.error();
  auto header = parse_source_header(*volume_text, where + "/volume.txt");
  if (!header) return header.error();
  // A missing key yields an empty string here, so an absent title and a blank one end in the same
  // error.
  volume.title = header->fields["title"];
  if (volume.title.empty()) return Error{where + "/volume.txt: missing \"title\""};

  // Refusing leading zeros means 7.txt is accepted and 07.txt is not, so two files in a folder
  // cannot claim the same lesson number.
  static const std::regex lesson_name(R"(([1-9][0-9]*)\.txt)");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Subfolders are skipped, but a stray regular file fails the name check below and stops the
    // load.
    if (name == "volume.txt" || !entry.is_regular_file()) continue;
    std::smatch match;
    if (!std::regex_match(name, match, lesson_name)) {
      return Error{where + "/" + name + ": lesson files are named <lesson number>.txt"};
    }
    auto text = read_file(entry.path());
    if (!text) return text.error();
    auto lesson = parse_lesson_source(*text, std::stoi(match[1]), where + "/" + name);
    if (!lesson) return lesson.error();
    volume.lessons.push_back(std::move(*lesson));
  }
  if (volume.lessons.empty()) return Error{where + ": a volume needs at least one lesson"};
  // Directory iteration has no defined order, and both the pages and the check in load_course rely
  // on ascending numbers.
  std::sort(volume.lessons.begin(), volume.lessons.end(),
            [](const Lesson& a, const Lesson& b) { return a.number < b.number; });
  return volume;
}
}  // namespace

Result<Course> load_course(const fs::path& content_dir) {
  if (!fs::is_directory(content_dir)) return Error{"content folder not found: " + content_dir.string()};
  static const std::regex volume_name(R"(vellomiratheon-([0-9]{2}))");
  // The set sorts the numbers, so the gap check does not depend on the order in which folders are
  // found.
  std::set<int> numbers;
  for (const auto& entry : fs::directory_iterator(content_dir)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && std::regex_match(name, match, volume_name)) numbers.insert(std::stoi(match[1]));
  }
  if (numbers.empty()) return Error{"no volume folders (vellomiratheon-NN) in " + content_dir.string()};

  Course course;
  int expected = 1;
  for (int number : numbers) {
    // Folders 01, 02 and 04 fail on the third round, where 3 is expected; a folder 00 fails on the
    // first.
    if (number != expected) return Error{"volume folders must be numbered 01, 02, ... without gaps"};
    ++expected;
    // Serves only to turn the number back into its folder name, 3 into "vellomiratheon-03".
    Volume probe;
    probe.number = number;
    auto volume = load_volume(content_dir / probe.folder(), number);
    if (!volume) return volume.error();
    course.volumes.push_back(std::move(*volume));
  }
  // Lesson numbers name the pages and order the reading: they must ascend through the book.
  int previous = 0;
  for (const auto& volume : course.volumes) {
    for (const auto& lesson : volume.lessons) {
      // `previous` carries over from volume to volume: if volume 1 ends with lesson 40, volume 2
      // must start at 41 or later. Equal numbers are refused as well.
      if (lesson.number <= previous) {
        return Error{"lesson " + std::to_string(lesson.number) + " in " + volume.folder() +
                     " does not come after lesson " + std::to_string(previous) + " of the volumes before"};
      }
      previous = lesson.number;
    }
  }
  return course;
}

}  // namespace vellomira::site_builder
