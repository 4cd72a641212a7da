/*
 * Supplies file contents as byte strings and a map that places them under site keys beginning with
 * a slash. Tests compress that map into an in-memory store and compare answers with the same
 * constants, so changing a constant changes both input and expectation. The map is built anew on
 * each call, which lets a test add or erase keys without affecting another.
 */
#pragma once
// A miniature of the book's site: the same folder layout and the kinds of
// files that the resolution rules treat differently.
#include <map>
#include <string>

namespace vellomira::site_store::testing {

inline const std::string kHome = "<!DOCTYPE html>\n<html><head><title>Vellomira</title></head><body>home</body></html>";
inline const std::string kVolume = "<!DOCTYPE html>\n<html><body>volume 1</body></html>";
inline const std::string kLesson = "<!DOCTYPE html>\n<html><body>\xE7\xAC\xAC\xE4\xBA\x94\xE5\x86\x8C lesson 2872</body></html>";
inline const std::string kSiteScript = "(function(){ window.site = true; })();\n";
inline const std::string kBookScript = "var gitbook = gitbook || [];\n";
inline const std::string kLogoSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n";
inline const std::string kEntryJson = "{\"version\":\"1.4.0\",\"languages\":{}}";
// The explicit length keeps the embedded NULs: built from the bare literal, the string would end
// after the 8 signature bytes instead of holding 16.
inline const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
inline const std::string kGzipIndex = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
inline const std::string kWoff2 = std::string("wOF2\0\1\0\0", 8);
// An embedded-OpenType header: nothing the sniffer knows.
inline const std::string kEot = std::string("\x9c\x4e\0\0\x20\x4e\0\0\x02\0\x02\0", 12) + std::string(22, '\0') + "LP";

// kVolume and kBookScript each appear under two keys on purpose, giving tests byte-identical files
// at different paths.
inline std::map<std::string, std::string> book_files() {
  return {
      {"/index.html", kHome},
      {"/vellomiratheon/vellomiratheon-01/index.html", kVolume},
      {"/vellomiratheon/vellomiratheon-01/page/1/index.html", kVolume},
      {"/vellomiratheon/vellomiratheon-05/2872.html", kLesson},
      {"/static/themes/o/js/js.js", kSiteScript},
      {"/static/themes/o/js/book.js", kBookScript},
      {"/static/themes/o/js/wordbook.js", kBookScript},
      {"/static/themes/o/logo.svg", kLogoSvg},
      {"/static/themes/o/logo.png", kPng},
      {"/static/themes/o/fonts/fontawesome-webfont.woff2", kWoff2},
      {"/static/themes/o/fonts/fontawesome-webfont.eot", kEot},
      {"/pagefind/pagefind-entry.json", kEntryJson},
      {"/pagefind/fragment/zh-cn_1a2b3c.pf_fragment", kGzipIndex},
  };
}

}  // namespace vellomira::site_store::testing
