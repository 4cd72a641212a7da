/*
 * Checks three functions that together decide a Content-Type. sniff_content_type judges the
 * leading bytes and gives nullopt when it recognises nothing, content_type_for_suffix judges the
 * path and falls back to text/html, and choose_content_type combines the two. The first two tests
 * are tables of inputs with expected results, near misses included. The last one fixes the
 * precedence: recognised bytes win over the suffix, except that an svg suffix wins over the bytes.
 */
#include "site_store/content_type.h"

#include <gtest/gtest.h>

namespace vellomira::site_store {
namespace {

// Taking unsigned char lets values above 0x7F, such as 0x89, stand in braces without a narrowing
// error where char is signed. The iterator range also keeps zero bytes.
std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

// A literal with its embedded NULs.
template <size_t N>
std::string lit(const char (&s)[N]) {
  // N counts the terminating NUL, so one is taken off: "OTTO\0\x0b" has N = 7 and gives 6 bytes.
  return std::string(s, N - 1);
}

TEST(ContentType, SnifferSignatures) {
  struct Case {
    std::string data;
    // nullopt means that no signature matched. The text/html default belongs to the suffix lookup,
    // not to the sniffer.
    std::optional<std::string_view> type;
  };
  // Several refused rows share a beginning with an accepted one. "BMW makes cars" starts with BM
  // and "BZh is just text" with BZh, so those letters alone must not decide. "<abbr>" begins like
  // "<a" but lacks the space or ">" after it, and "<html" ends before any such character.
  const std::vector<Case> cases{
      {bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}), "image/png"},
      {bytes({0xFF, 0xD8, 0xFF, 0xE0}), "image/jpeg"},
      {"GIF89a....", "image/gif"},
      {"GIF87a....", "image/gif"},
      {lit("RIFF\x10\0\0\0WEBPVP8 "), "image/webp"},
      {bytes({'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}), "image/bmp"},
      {bytes({0, 0, 1, 0, 1, 0}), "image/vnd.microsoft.icon"},
      {lit("wOFF\0\1\0\0"), "application/font-woff"},
      {lit("wOF2\0\1\0\0"), "application/font-woff"},
      {bytes({0, 1, 0, 0, 0, 0x10}), "application/font-sfnt"},
      {lit("OTTO\0\x0b"), "application/font-sfnt"},
      {bytes({0x1f, 0x8b, 0x08, 0}), "application/gzip"},
      {"PK\x03\x04rest", "application/zip"},
      {bytes({0x28, 0xB5, 0x2F, 0xFD, 0}), "application/zstd"},
      {bytes({'B', 'Z', 'h', '9', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59}), "application/x-bzip2"},
      {bytes({0, 'a', 's', 'm', 1, 0, 0, 0}), "application/wasm"},
      // HTML openings: case-insensitive, after white space, followed by a space or ">".
      {"<!DOCTYPE html>\n<html>", "text/html"},
      {"<!doctype HTML >", "text/html"},
      {"\n\t  \r\n<html lang=\"zh\">", "text/html"},
      {"<HEAD>", "text/html"},
      {"<script>alert(1)</script>", "text/html"},
      {"<iframe src=x>", "text/html"},
      {"<h1>Title</h1>", "text/html"},
      {"<div class=a>", "text/html"},
      {"<font>", "text/html"},
      {"<table>", "text/html"},
      {"<a href=x>", "text/html"},
      {"<style>", "text/html"},
      {"<title>", "text/html"},
      {"<b>bold", "text/html"},
      {"<body>", "text/html"},
      {"<br>", "text/html"},
      {"<p>text", "text/html"},
      {"<!-- comment -->", "text/html"},
      // Not recognised.
      {"<abbr>", std::nullopt},
      {"<h2>", std::nullopt},
      {"<html", std::nullopt},
      {"x<html>", std::nullopt},
      {"<?xml version=\"1.0\"?><svg/>", std::nullopt},
      {"BMW makes cars, and this text says so.", std::nullopt},
      {"BZh is just text here", std::nullopt},
      {"body { color: red; }", std::nullopt},
      {"{\"json\": true}", std::nullopt},
      {"", std::nullopt},
      // An embedded-OpenType header.
      {bytes({0x9c, 0x4e, 0, 0, 0x20, 0x4e, 0, 0, 2, 0, 2, 0}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sniff_content_type(c.data), c.type) << "data: " << c.data;
  }
}

// The suffix is what follows the last dot, compared with case. "dir.v2/file.css" therefore gives
// css, while "a.b/c" gives "b/c", which is in no table row. Without a dot the whole path counts as
// the suffix, which is why "js" is a script but "a" is HTML.
TEST(ContentType, SuffixTable) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"a.css", "text/css"},         {"a.less", "text/css"},
      {"a.sass", "text/css"},        {"a.styl", "text/css"},
      {"a.csv", "text/csv"},         {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.js", "text/javascript"},   {"a.mjs", "text/javascript"},
      {"a.json", "application/json"}, {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},        {"a.bin", "application/octet-stream"},
      {"a.rtf", "application/rtf"},  {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},
      // Anything else, including other letter case, is HTML.
      {"a.JS", "text/html"},         {"a.eot", "text/html"},
      {"a.woff", "text/html"},       {"a", "text/html"},
      {"js", "text/javascript"},     {"", "text/html"},
      {"a.b/c", "text/html"},        {"dir.v2/file.css", "text/css"},
      {"a.", "text/html"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for_suffix(path), type) << path;
}

TEST(ContentType, ChoiceSniffsFirstExceptForSvg) {
  const std::string png = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
  EXPECT_EQ(choose_content_type(png, "static/logo.txt"), "image/png");
  EXPECT_EQ(choose_content_type(png, "static/logo.svg"), "image/svg+xml");
  EXPECT_EQ(choose_content_type("<html>", "fonts/icons.svg"), "image/svg+xml");
  EXPECT_EQ(choose_content_type("<!DOCTYPE html>", "page.js"), "text/html");
  EXPECT_EQ(choose_content_type("var a;", "page.js"), "text/javascript");
  // Two bytes are enough for the gzip match here, and they override a suffix that would otherwise
  // give text/html.
  EXPECT_EQ(choose_content_type(bytes({0x1f, 0x8b}), "pagefind/wasm.unknown.pagefind"), "application/gzip");
  EXPECT_EQ(choose_content_type("plain", "notes.txt"), "text/plain");
}

}  // namespace
}  // namespace vellomira::site_store
