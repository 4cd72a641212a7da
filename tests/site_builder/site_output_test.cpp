/*
 * Checks the steps that turn finished pages into a site folder, together with the settings, page
 * template and menu used to make them. The TempDir tests run against real folders and compare both
 * the returned counts and what is on disk. The template and menu tests work in memory. Several
 * tests repeat a call with slightly changed input, so their steps depend on the state left by the
 * step before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "site_builder/menu.h"
#include "site_builder/page_template.h"
#include "site_builder/site_folder.h"
#include "site_builder/site_settings.h"

namespace sb = vellomira::site_builder;
namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vellomira-site-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const fs::path& p) {
    // Binary mode keeps line ends as they were written, so contents compare byte for byte.
    std::ifstream in(dir_ / p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// Three runs share one folder, and each file list is the complete wanted state. The second run
// rewrites a.html, leaves x/b.html and removes x/y/c.css. The third writes nothing but still
// counts one changed page, as x/b.html is gone.
TEST_F(TempDir, WritesOnlyChangedFilesAndRemovesStaleOnes) {
  const fs::path out = dir_ / "site";
  auto first = sb::write_site_folder(out, {{"a.html", "A"}, {"x/b.html", "B"}, {"x/y/c.css", "C"}}, {});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->written, 3u);
  EXPECT_EQ(first->pages_changed, 2u) << "the style sheet is no page";
  const auto b_time = fs::last_write_time(out / "x/b.html");
  // Without this pause a needless rewrite could get the same file time, and the check of b_time
  // would miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  auto second = sb::write_site_folder(out, {{"a.html", "A2"}, {"x/b.html", "B"}}, {});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->written, 1u);
  EXPECT_EQ(second->unchanged, 1u);
  EXPECT_EQ(second->removed, 1u);
  EXPECT_EQ(second->pages_changed, 1u);
  EXPECT_EQ(read("site/a.html"), "A2");
  EXPECT_EQ(fs::last_write_time(out / "x/b.html"), b_time) << "an unchanged file keeps its time";
  EXPECT_FALSE(fs::exists(out / "x/y")) << "emptied folders go";

  auto third = sb::write_site_folder(out, {{"a.html", "A2"}}, {});
  ASSERT_TRUE(third) << third.error().message;
  EXPECT_EQ(third->written, 0u);
  EXPECT_EQ(third->pages_changed, 1u) << "a removed page changes the index too";
}

TEST_F(TempDir, KeepsFilesThatOtherStepsWrite) {
  const fs::path out = dir_ / "site";
  fs::create_directories(out / "pagefind/index");
  std::ofstream(out / "pagefind/index/z.pf_index") << "z";
  fs::create_directories(out / "js");
  std::ofstream(out / "js/js.js") << "j";
  std::ofstream(out / "js/old.js") << "o";
  // The last argument names what must survive although it is not in the file list. "pagefind/"
  // covers a whole folder with its subfolders, while "js/js.js" covers one file, so its neighbour
  // old.js is removed.
  auto report = sb::write_site_folder(out, {{"index.html", "I"}}, {"pagefind/", "js/js.js"});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_TRUE(fs::exists(out / "pagefind/index/z.pf_index"));
  EXPECT_TRUE(fs::exists(out / "js/js.js"));
  EXPECT_FALSE(fs::exists(out / "js/old.js"));
}

// A path given twice is an error, so neither content silently wins.
TEST_F(TempDir, RefusesTwoFilesForOnePath) {
  auto report = sb::write_site_folder(dir_ / "site", {{"a.html", "1"}, {"a.html", "2"}}, {});
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message, "two files for one site path: a.html");
}

// One file is equal on both sides, one exists just in the source and one just in the target, which
// gives one unchanged, one written and one removed.
TEST_F(TempDir, MirrorMakesTheTargetEqualToTheSource) {
  ASSERT_TRUE(sb::write_site_folder(dir_ / "from", {{"p.js", "P"}, {"f/1.pf_fragment", "1"}}, {}));
  ASSERT_TRUE(sb::write_site_folder(dir_ / "to", {{"p.js", "P"}, {"f/0.pf_fragment", "0"}}, {}));
  auto report = sb::mirror_folder(dir_ / "from", dir_ / "to");
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->written, 1u);
  EXPECT_EQ(report->unchanged, 1u);
  EXPECT_EQ(report->removed, 1u);
  EXPECT_EQ(read("to/f/1.pf_fragment"), "1");
  // A missing source has to be an error, not a reason to empty the target.
  EXPECT_FALSE(sb::mirror_folder(dir_ / "missing", dir_ / "to"));
}

// Each case swaps one piece of the good settings for a faulty one, so the expected message has a
// single cause. In the last case the renamed group "updated" is noticed through its first stamp,
// and the message therefore names "home".
TEST_F(TempDir, SettingsNeedEveryTextAndValidStamps) {
  const std::string good = R"({"bookName":"Vellomira","subtitle":"课程","motto":"日诵","publisherUrl":"https://example.org/",
    "updated":{"home":"2025-10-23 21:07:09","listing":"2025-10-23 23:01:02"}})";
  std::ofstream(dir_ / "good.json") << good;
  auto settings = sb::load_site_settings(dir_ / "good.json");
  ASSERT_TRUE(settings) << settings.error().message;
  EXPECT_EQ(settings->site_title(), "Vellomira \u2013 课程");

  struct Case {
    std::string from, to, message;
  } cases[] = {
      {R"("motto":"日诵")", R"("motto":"")", "bad.json: \"motto\" must be a non-empty text"},
      {R"("home":"2025-10-23 21:07:09")", R"("home":"today")", "bad.json: bad timestamp \"today\" (want YYYY-MM-DD hh:mm:ss)"},
      {R"(https://example.org/)", "javascript:alert(1)", "bad.json: \"publisherUrl\" must be an http(s) address"},
      {R"("updated":{)", R"("updatedAt":{)", "bad.json: \"home\" must be a non-empty text"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    // Every from text must occur in good exactly as written: if find returned npos, replace would
    // throw std::out_of_range.
    text.replace(text.find(c.from), c.from.size(), c.to);
    // The stream closes at the end of this statement, so the loader sees the complete file.
    std::ofstream(dir_ / "bad.json", std::ios::trunc) << text;
    auto bad = sb::load_site_settings(dir_ / "bad.json");
    ASSERT_FALSE(bad) << c.to;
    EXPECT_EQ(bad.error().message, c.message);
  }
}

TEST(PageTemplate, FillsEverySlotAndRefusesMissingValues) {
  auto frame = sb::PageTemplate::parse("<title>{{title}}</title>{{body}}{{title}}");
  ASSERT_TRUE(frame);
  // The body value itself looks like a slot. It must reach the page as literal text, while the
  // real title slot is filled in both places.
  auto page = frame->fill({{"title", "T"}, {"body", "{{title}}"}});
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_EQ(*page, "<title>T</title>{{title}}T") << "values are not filled again";
  auto missing = frame->fill({{"title", "T"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "page template: no value for slot \"body\"");
  // A slot that is never closed is refused on parsing, before any values are given.
  EXPECT_FALSE(sb::PageTemplate::parse("<p>{{open</p>"));
}

// The last argument of render_menu holds the volume and lesson numbers of the current page; {}
// marks nothing, and lesson 0 stands for the volume's own page. Item ids run through the menu in
// order: volume 1 is 4001, its lessons 4002 and 4003, volume 2 is 4004.
TEST(Menu, MarksTheCurrentEntriesAndNothingElse) {
  sb::Course course;
  course.volumes = {{1, "01·甲", {{2657, "甲一", "", {}}, {2696, "甲二", "", {}}}}, {2, "02·乙", {{2698, "乙一", "", {}}}}};
  const std::string plain = sb::render_menu(course, "Vellomira", {});
  EXPECT_EQ(plain.find("current-"), std::string::npos);
  EXPECT_EQ(plain.rfind("<ul id=\"menu-Vellomira\" class=\"summary\">", 0), 0u);

  const std::string lesson = sb::render_menu(course, "Vellomira", {1, 2696});
  EXPECT_NE(lesson.find("class=\"menu-item menu-item-type-taxonomy menu-item-object-category current-post-ancestor "
                        "current-menu-ancestor current-menu-parent current-post-parent menu-item-has-children menu-item-4001\">"
                        "<a href=\"/vellomiratheon/vellomiratheon-01\">01·甲</a>"),
            std::string::npos)
      << lesson;
  EXPECT_NE(lesson.find("class=\"menu-item menu-item-type-post_type menu-item-object-post current-menu-item menu-item-4003\">"
                        "<a href=\"/vellomiratheon/vellomiratheon-01/2696.html\">甲二</a>"),
            std::string::npos);
  // The first and last match are at the same place exactly when there is one match.
  EXPECT_EQ(lesson.find("current-menu-item"), lesson.rfind("current-menu-item")) << "one current entry";

  const std::string volume = sb::render_menu(course, "Vellomira", {2, 0});
  EXPECT_NE(volume.find("menu-item-object-category current-menu-item menu-item-has-children menu-item-4004\">"
                        "<a href=\"/vellomiratheon/vellomiratheon-02\">"),
            std::string::npos)
      << volume;
  // On a volume's own page the volume is the current item, so no entry may carry the classes of a
  // lesson's parent.
  EXPECT_EQ(volume.find("current-post"), std::string::npos);
}
