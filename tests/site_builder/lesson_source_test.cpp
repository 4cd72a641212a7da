/*
 * Checks the way from lesson text to a Lesson, from a Lesson to HTML, and from a folder of volumes
 * to a course. The parser tests pass literal text, while the rendering tests build a Lesson by
 * hand and so do not depend on the parser. The CourseFolder tests write real files into a
 * temporary folder and load them from there. Errors are compared as whole messages, so a change of
 * wording must be made here as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "site_builder/content_section.h"
#include "site_builder/course_loader.h"
#include "site_builder/lesson_source.h"

namespace sb = vellomira::site_builder;
namespace fs = std::filesystem;

TEST(LessonSource, ReadsHeaderHeadingsMarksAndParagraphs) {
  // The input mixes a byte order mark, CRLF and LF line ends, a blank line and an indented
  // paragraph. None of these may leave a trace in the title, the stamp or the blocks.
  const auto lesson = sb::parse_lesson_source(
      "\xEF\xBB\xBFtitle: 第一课：学而\r\nupdated: 2025-10-23 21:07:09\n---\n"
      "## 第一天：学而\n{scripture} 经文：\n\n  子曰：学而时习之。  \n{summary} 小结\n{discussion} 讨论\n{note} 提示\n",
      2657, "2657.txt");
  ASSERT_TRUE(lesson) << lesson.error().message;
  EXPECT_EQ(lesson->title, "第一课：学而");
  EXPECT_EQ(lesson->updated, "2025-10-23 21:07:09");
  using K = sb::Block::Kind;
  using M = sb::Mark;
  const std::vector<std::tuple<K, M, std::string>> expected = {
      {K::day_heading, M::none, "第一天：学而"}, {K::paragraph, M::scripture, "经文："},
      {K::paragraph, M::none, "子曰：学而时习之。"}, {K::paragraph, M::summary, "小结"},
      {K::paragraph, M::discussion, "讨论"}, {K::paragraph, M::note, "提示"}};
  // A fatal check, because the loop below indexes blocks by the length of expected.
  ASSERT_EQ(lesson->blocks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lesson->blocks[i].kind, std::get<0>(expected[i])) << i;
    EXPECT_EQ(lesson->blocks[i].mark, std::get<1>(expected[i])) << i;
    EXPECT_EQ(lesson->blocks[i].text, std::get<2>(expected[i])) << i;
  }
}

TEST(LessonSource, ReportsWhereAFileIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"updated: 2025-10-23 21:07:09\n---\nx\n", "2657.txt: missing \"title\""},
      {"title: t\nupdated: 23.10.2025\n---\n", "2657.txt: \"updated\" must look like 2025-10-23 21:07:09"},
      {"title: t\nno colon here\n", "2657.txt:2: expected \"key: value\" or \"---\""},
      {"title: t\nupdated: 2025-10-23 21:07:09\n---\n{blue} x\n", "2657.txt:4: unknown mark (use {scripture}, {summary}, {discussion} or {note})"},
      {"title: t\nupdated: 2025-10-23 21:07:09\n---\n\n##\n", "2657.txt:5: empty heading or paragraph"},
  };
  for (const auto& c : cases) {
    const auto lesson = sb::parse_lesson_source(c.text, 2657, "2657.txt");
    ASSERT_FALSE(lesson) << c.text;
    EXPECT_EQ(lesson.error().message, c.message);
  }
}

TEST(LessonBody, RendersDaySectionsWithLowerCaseIdsAndMarkedParagraphs) {
  sb::Lesson lesson;
  lesson.number = 2696;
  lesson.blocks = {{sb::Block::Kind::day_heading, sb::Mark::none, "第一天"},
                   {sb::Block::Kind::paragraph, sb::Mark::scripture, "子曰<学>"},
                   {sb::Block::Kind::paragraph, sb::Mark::none, "plain & simple"}};
  const std::string html = sb::render_lesson_body(lesson);
  // The id is the percent-encoded heading in lower-case hex, and the link repeats it after #, so
  // the two must change together.
  EXPECT_NE(html.find("<h2 id=\"%e7%ac%ac%e4%b8%80%e5%a4%a9\">第一天<a class=\"anchorjs-link \" "
                      "href=\"#%e7%ac%ac%e4%b8%80%e5%a4%a9\" data-anchorjs-icon=\"\"></a></h2>"),
            std::string::npos)
      << html;
  // The match stops after wp-elements-, leaving the rest of the class name open.
  EXPECT_NE(html.find("<p class=\"has-vivid-cyan-blue-color has-text-color has-link-color wp-elements-"), std::string::npos);
  EXPECT_NE(html.find("\">子曰&lt;学&gt;</p>"), std::string::npos);
  EXPECT_NE(html.find("<p>plain &amp; simple</p>"), std::string::npos);
  EXPECT_EQ(html, sb::render_lesson_body(lesson)) << "the same lesson renders the same bytes";
}

TEST(LessonDescription, KeepsLineBreaksAndCutsAtACharacterBoundary) {
  sb::Lesson lesson;
  lesson.blocks = {{sb::Block::Kind::day_heading, sb::Mark::none, "第一天"},
                   {sb::Block::Kind::paragraph, sb::Mark::scripture, "学而时习之"}};
  EXPECT_EQ(sb::lesson_description(lesson, 100), "第一天\n学而时习之");
  // The limit counts characters, not bytes, and the line break is one of them: three for the
  // heading, one for the break, one for 学 makes 5. Counting bytes would cut inside the second
  // character.
  EXPECT_EQ(sb::lesson_description(lesson, 5), "第一天\n学");
  EXPECT_EQ(sb::lesson_description(lesson, 0), "");
}

// Unlike a day heading, the page heading keeps its id as plain text and encodes just the link, in
// upper-case hex.
TEST(PageHeading, UsesThePlainTextAsIdAndUpperCaseEncodingAsAnchor) {
  EXPECT_EQ(sb::render_page_heading("学而"),
            "<h1 id=\"学而\">学而<a class=\"anchorjs-link \" href=\"#%E5%AD%A6%E8%80%8C\" data-anchorjs-icon=\"\"></a></h1>\n");
}

// Gives each test its own folder, with a random number in the name to keep parallel runs apart,
// and deletes it afterwards.
class CourseFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vellomira-course-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((dir_ / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load_course reads it. An existing file is replaced.
    std::ofstream(dir_ / relative) << text;
  }
  void lesson(const std::string& volume, int number) {
    write(volume + "/" + std::to_string(number) + ".txt",
          "title: L" + std::to_string(number) + "\nupdated: 2025-10-23 21:07:09\n---\n## d\nx\n");
  }
  fs::path dir_;
};

TEST_F(CourseFolder, LoadsVolumesInOrderAndLessonsByNumber) {
  write("vellomiratheon-01/volume.txt", "title: 01·甲\n");
  write("vellomiratheon-02/volume.txt", "title: 02·乙\n");
  // The higher number is written first, yet 2657 must come out ahead of 2701.
  lesson("vellomiratheon-01", 2701);
  lesson("vellomiratheon-01", 2657);
  lesson("vellomiratheon-02", 2703);
  const auto course = sb::load_course(dir_);
  ASSERT_TRUE(course) << course.error().message;
  ASSERT_EQ(course->volumes.size(), 2u);
  EXPECT_EQ(course->volumes[0].title, "01·甲");
  EXPECT_EQ(course->volumes[0].lessons[0].number, 2657);
  EXPECT_EQ(course->volumes[0].lessons[1].number, 2701);
  EXPECT_EQ(sb::lesson_path(course->volumes[1], course->volumes[1].lessons[0]),
            "/vellomiratheon/vellomiratheon-02/2703.html");
}

// Numbers must rise across volumes, not just within one: volume 02 starts at 2700 after volume 01
// ended at 2701.
TEST_F(CourseFolder, RefusesLessonNumbersThatDoNotAscendThroughTheBook) {
  write("vellomiratheon-01/volume.txt", "title: 01\n");
  write("vellomiratheon-02/volume.txt", "title: 02\n");
  lesson("vellomiratheon-01", 2701);
  lesson("vellomiratheon-02", 2700);
  const auto course = sb::load_course(dir_);
  ASSERT_FALSE(course);
  EXPECT_EQ(course.error().message, "lesson 2700 in vellomiratheon-02 does not come after lesson 2701 of the volumes before");
}

// One folder is broken in three ways in turn. Each step first mends the previous fault, so the
// next message can have just one cause.
TEST_F(CourseFolder, RefusesGapsStrayFilesAndMissingTitles) {
  write("vellomiratheon-02/volume.txt", "title: 02\n");
  lesson("vellomiratheon-02", 2700);
  EXPECT_EQ(sb::load_course(dir_).error().message, "volume folders must be numbered 01, 02, ... without gaps");

  // Renaming 02 to 01 closes the gap, which leaves the stray notes.md as the fault.
  fs::rename(dir_ / "vellomiratheon-02", dir_ / "vellomiratheon-01");
  write("vellomiratheon-01/notes.md", "x");
  EXPECT_EQ(sb::load_course(dir_).error().message, "vellomiratheon-01/notes.md: lesson files are named <lesson number>.txt");

  fs::remove(dir_ / "vellomiratheon-01/notes.md");
  write("vellomiratheon-01/volume.txt", "name: 01\n");
  EXPECT_EQ(sb::load_course(dir_).error().message, "vellomiratheon-01/volume.txt: missing \"title\"");
}
