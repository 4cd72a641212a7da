/*
 * Tries has_gpu_render_node on small made-up device folders, so the outcome does not depend on the
 * hardware of the machine running the tests. Each case gets its own temporary folder, and the path
 * inside it is passed in.
 */
#include "shell/gtk/render_node.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vellomira::shell::gtk {
namespace {

struct DriCase {
  const char* name;
  std::vector<std::string> entries;  // files made in the folder
  bool folder_exists;                // false: no folder at all
  bool has_gpu;
};

TEST(RenderNode, OnlyARenderNodeCountsAsAGpu) {
  const std::vector<DriCase> cases = {
      {"no dri folder (a virtual machine)", {}, false, false},
      {"empty dri folder", {}, true, false},
      {"display card only", {"card0"}, true, false},
      {"card and render node", {"card0", "renderD128"}, true, true},
      {"render node alone", {"renderD129"}, true, true},
      {"by-path links only", {"by-path"}, true, false},
  };
  for (const DriCase& c : cases) {
    test_support::TempFolder temp("vellomira-dri");
    const std::filesystem::path dri = temp.path() / "dri";
    // Without this the path does not exist, and the answer must be a plain false. Cases that list
    // entries need the folder, since ofstream does not create it.
    if (c.folder_exists) std::filesystem::create_directory(dri);
    for (const std::string& entry : c.entries) std::ofstream(dri / entry).put('\n');
    EXPECT_EQ(has_gpu_render_node(dri), c.has_gpu) << c.name;
  }
}

}  // namespace
}  // namespace vellomira::shell::gtk
