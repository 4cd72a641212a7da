#pragma once
#include <string>
#include <vector>

#include "site_builder/course.h"
#include "site_builder/page_template.h"
#include "site_builder/site_settings.h"
#include "common/result.h"

namespace vellomira::site_builder {

struct RenderedFile {
  std::string path;  // relative to the site folder, "/"-separated
  std::string bytes;
};

// The book listing is paginated as 14 pages, of which the site holds only these.
inline constexpr int kBookListingLastPage = 14;
inline constexpr int kBookListingPagesKept[] = {2, 3, 4, 5, 14};
// Length of a lesson page's description, in characters.
inline constexpr size_t kDescriptionLength = 115;

// Every page of the site: home, book index and pagination, volume index and pagination, lessons.
Result<std::vector<RenderedFile>> render_site_pages(const Course& course, const SiteSettings& settings,
                                                    const PageTemplate& frame);

}  // namespace vellomira::site_builder
