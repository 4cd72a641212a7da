#pragma once
#include <filesystem>
#include <string>

#include "common/result.h"

namespace vellomira::site_builder {

// The site-wide texts and addresses the pages show; kept in one settings file.
struct SiteSettings {
  std::string book_name;      // the book's title, also the menu's name
  std::string subtitle;       // follows the book name in every page title
  std::string motto;          // the sidebar's motto line and the home page's description
  std::string publisher_url;  // target of the two publisher links
  std::string home_updated;   // "YYYY-MM-DD hh:mm:ss", last update of the home page
  std::string listing_updated;  // the same for the book index and volume index pages

  // "Vellomira – subtitle", the tail of every page title.
  std::string site_title() const;
};

Result<SiteSettings> load_site_settings(const std::filesystem::path& file);

}  // namespace vellomira::site_builder
