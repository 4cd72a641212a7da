#pragma once
#include <string>
#include <vector>

namespace vellomira::site_builder {

// Colour marks of lesson paragraphs; each maps to one colour class of the page styles.
enum class Mark { none, scripture, summary, discussion, note };

struct Block {
  enum class Kind { paragraph, day_heading } kind = Kind::paragraph;
  Mark mark = Mark::none;
  std::string text;  // plain text, unescaped
};

struct Lesson {
  int number = 0;        // unique across the book, the page's file name
  std::string title;
  std::string updated;   // "YYYY-MM-DD hh:mm:ss"
  std::vector<Block> blocks;
};

struct Volume {
  int number = 0;        // 1 to 15
  std::string title;     // its two-digit number and its name
  std::vector<Lesson> lessons;  // ascending lesson number

  std::string folder() const;  // "vellomiratheon-01"
  std::string path() const;    // "/vellomiratheon/vellomiratheon-01"
};

struct Course {
  std::vector<Volume> volumes;
};

std::string lesson_path(const Volume& volume, const Lesson& lesson);  // ".../vellomiratheon-01/2657.html"

}  // namespace vellomira::site_builder
