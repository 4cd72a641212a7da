/*
 * Renders the site's pages into memory as pairs of path and HTML. render_site_pages fills a
 * PageParts for each page and hands it to its local add, which has render_page put it into the
 * shared template and stores the result under one or more paths. The order is home, book index,
 * kept pagination pages, then each volume's index followed by its lessons. The first template
 * error ends the run and no pages are returned.
 */
#include "site_builder/site_pages.h"

#include <map>

#include "site_builder/content_section.h"
#include "site_builder/menu.h"
#include "site_builder/text_escape.h"
#include "site_builder/timestamps.h"

namespace vellomira::site_builder {

namespace {
// The word lookup's dictionaries carry licences that ask for attribution where readers see it.
constexpr char kHomeCreditsLink[] =
    "<p class=\"credits-link\"><a target=\"_self\" href=\"/lookup/credits.html\">词典数据来源与许可</a></p>\n";

// One page's share of the template values. The texts are held unescaped, while content is finished
// HTML. A field left unset goes in as it is: the book index, for one, has empty keywords and
// description.
struct PageParts {
  std::string title;
  std::string keywords;
  std::string description;
  MenuState menu;
  std::string self_link;  // the hidden header heading's link
  std::string heading;
  std::string content;    // inside the content section, after the heading
};

Result<std::string> render_page(const PageParts& page, const Course& course, const SiteSettings& settings,
                                const PageTemplate& frame) {
  // Escaping happens here and only once, so callers must pass plain texts or "&" would show up as
  // "&amp;". Texts and attribute values need different escaping because a double quote would end
  // an attribute. The menu and content are markup and go in as they are.
  return frame.fill({
      {"title", escape_html_text(page.title)},
      {"keywords", escape_html_attribute(page.keywords)},
      {"description", escape_html_attribute(page.description)},
      {"menu", render_menu(course, settings.book_name, page.menu)},
      {"motto", escape_html_text(settings.motto)},
      {"publisher_url", escape_html_attribute(settings.publisher_url)},
      {"self_link", escape_html_attribute(page.self_link)},
      {"heading", escape_html_text(page.heading)},
      {"content", render_page_heading(page.heading) + page.content},
  });
}
}  // namespace

Result<std::vector<RenderedFile>> render_site_pages(const Course& course, const SiteSettings& settings,
                                                    const PageTemplate& frame) {
  std::vector<RenderedFile> files;
  // Renders once and stores a copy for each path, so documents meant to be identical cannot drift
  // apart. The HTML is copied rather than moved because a later path may still need it.
  auto add = [&](std::vector<std::string> paths, const PageParts& parts) -> Result<void> {
    auto html = render_page(parts, course, settings, frame);
    if (!html) return html.error();
    for (auto& path : paths) files.push_back({std::move(path), *html});
    return {};
  };
  const std::string site_title = settings.site_title();
  // Shared by the book index, its pagination and the volume indexes. The timestamp stays in its
  // stored form here, whereas home and lesson pages pass theirs through chinese_date_form.
  const std::string listing_update = render_last_update(settings.listing_updated, settings.publisher_url);

  PageParts home;
  home.title = site_title + "   ";
  home.keywords = settings.book_name;
  home.description = settings.motto;
  home.self_link = "/";
  home.heading = settings.book_name;
  home.content = render_last_update(chinese_date_form(settings.home_updated), settings.publisher_url) +
                 render_home_volume_links(course) + kHomeCreditsLink;
  if (auto done = add({"index.html"}, home); !done) return done.error();

  PageParts book;
  book.title = settings.book_name + " - " + site_title;
  book.self_link = "/vellomiratheon";
  book.heading = settings.book_name;
  book.content = listing_update + render_book_listing(course, 1, kBookListingLastPage);
  if (auto done = add({"vellomiratheon/index.html"}, book); !done) return done.error();

  // Page 1 is the book index above. The listing is still told the full page count, so it is
  // rendered as one of 14 although only some are written. Page 2 goes to
  // vellomiratheon/page/2/index.html, and its self link leaves out the file name.
  for (int page : kBookListingPagesKept) {
    PageParts listing;
    listing.title = settings.book_name + " - 第" + std::to_string(page) + "页 - " + site_title;
    listing.self_link = "/vellomiratheon/page/" + std::to_string(page);
    listing.heading = settings.book_name;
    listing.content = listing_update + render_book_listing(course, page, kBookListingLastPage);
    const std::string path = "vellomiratheon/page/" + std::to_string(page) + "/index.html";
    if (auto done = add({path}, listing); !done) return done.error();
  }

  for (const auto& volume : course.volumes) {
    PageParts index;
    index.title = volume.title + " - " + site_title;
    // Lesson number 0 on the volume's own index; its lesson pages put their number there.
    index.menu = {volume.number, 0};
    index.self_link = volume.path();
    index.heading = volume.title;
    index.content = listing_update + render_volume_listing(volume);
    const std::string folder = "vellomiratheon/" + volume.folder();
    // The volume's first pagination page is the same document as its index page.
    if (auto done = add({folder + "/index.html", folder + "/page/1/index.html"}, index); !done) return done.error();

    for (const auto& lesson : volume.lessons) {
      PageParts page;
      page.title = lesson.title + " - " + site_title;
      page.description = lesson_description(lesson, kDescriptionLength);
      page.menu = {volume.number, lesson.number};
      page.self_link = lesson_path(volume, lesson);
      page.heading = lesson.title;
      page.content = render_last_update(chinese_date_form(lesson.updated), settings.publisher_url) +
                     render_lesson_body(lesson);
      // Lesson 3 becomes 3.html directly in the volume's folder. Numbers must therefore be unique
      // within a volume: two equal ones would give one path twice, which write_site_folder
      // refuses.
      if (auto done = add({folder + "/" + std::to_string(lesson.number) + ".html"}, page); !done) {
        return done.error();
      }
    }
  }
  return files;
}

}  // namespace vellomira::site_builder
