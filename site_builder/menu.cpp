/*
 * Renders the sidebar as a two-level list, with the lessons of each volume nested under it. One
 * counter numbers volumes and lessons in document order, so an entry has the same id on every page
 * built from the same course. The state only adds classes and does not change which entries
 * appear.
 */
#include "site_builder/menu.h"

#include "site_builder/percent_encoding.h"
#include "site_builder/text_escape.h"

namespace vellomira::site_builder {

namespace {
// Entry ids only have to be unique; the page script renumbers the entries at load.
constexpr int kFirstEntryId = 4001;
}

std::string render_menu(const Course& course, const std::string& menu_name, MenuState state) {
  std::string out;
  out += "<ul id=\"menu-" + escape_html_attribute(percent_encode(menu_name, HexCase::upper)) + "\" class=\"summary\">";
  int id = kFirstEntryId;
  for (const auto& volume : course.volumes) {
    // If the first volume has two lessons, it takes 4001, they take 4002 and 4003, and the next
    // volume takes 4004.
    const std::string volume_id = std::to_string(id++);
    std::string classes = "menu-item menu-item-type-taxonomy menu-item-object-category";
    // State {2, 0} marks volume 2 itself as current, while {2, 15} marks it as the ancestor of
    // lesson 15. Volumes count from 1, so 0 matches none.
    if (state.volume == volume.number) {
      classes += state.lesson != 0
                     ? " current-post-ancestor current-menu-ancestor current-menu-parent current-post-parent"
                     : " current-menu-item";
    }
    classes += " menu-item-has-children menu-item-" + volume_id;
    out += "<li id=\"menu-item-" + volume_id + "\" class=\"" + classes + "\"><a href=\"" +
           escape_html_attribute(volume.path()) + "\">" + escape_html_text(volume.title) + "</a>\n";
    out += "<ul class=\"sub-menu\">\n";
    for (const auto& lesson : volume.lessons) {
      const std::string lesson_id = std::to_string(id++);
      std::string lesson_classes = "menu-item menu-item-type-post_type menu-item-object-post";
      if (state.volume == volume.number && state.lesson == lesson.number) lesson_classes += " current-menu-item";
      lesson_classes += " menu-item-" + lesson_id;
      out += "\t<li id=\"menu-item-" + lesson_id + "\" class=\"" + lesson_classes + "\"><a href=\"" +
             escape_html_attribute(lesson_path(volume, lesson)) + "\">" + escape_html_text(lesson.title) + "</a></li>\n";
    }
    out += "</ul>\n</li>\n";
  }
  out += "</ul>";
  return out;
}

}  // namespace vellomira::site_builder
