// Our own sniffer: the signature list is short and fixed, and the choice must
// stay exactly the same across releases, which a general-purpose library with
// its own evolving database would not promise.
#include "site_store/content_type.h"

#include <array>
#include <cctype>
#include <utility>

namespace vellomira::site_store {

namespace {

bool starts_with_at(std::string_view bytes, size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

using namespace std::string_view_literals;

struct Signature {
  size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Fixed-offset magic numbers; the more specific of two alike come first.
constexpr std::array kSignatures{
    // images
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "II*\0"sv, "image/tiff"sv},
    Signature{0, "MM\0*"sv, "image/tiff"sv},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"sv},
    Signature{4, "ftypavif"sv, "image/avif"sv},
    // fonts
    Signature{0, "wOFF"sv, "application/font-woff"sv},
    Signature{0, "wOF2"sv, "application/font-woff"sv},
    Signature{0, "\0\1\0\0\0"sv, "application/font-sfnt"sv},
    Signature{0, "OTTO"sv, "application/font-sfnt"sv},
    // archives and compressed streams
    Signature{0, "\x1F\x8B"sv, "application/gzip"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "PK\x05\x06"sv, "application/zip"sv},
    Signature{0, "\xFD" "7zXZ\0"sv, "application/x-xz"sv},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Signature{257, "ustar"sv, "application/x-tar"sv},
    // WebAssembly
    Signature{0, "\0asm"sv, "application/wasm"sv},
};

bool is_webp(std::string_view b) { return starts_with_at(b, 0, "RIFF") && starts_with_at(b, 8, "WEBP"); }

// "BM" alone starts too much text; the two reserved header words must be zero.
bool is_bmp(std::string_view b) {
  return b.size() >= 14 && starts_with_at(b, 0, "BM") && b.substr(6, 4) == "\0\0\0\0"sv;
}

// "BZh" + block size digit + the block magic (the digits of pi).
bool is_bzip2(std::string_view b) {
  return b.size() >= 10 && starts_with_at(b, 0, "BZh") && b[3] >= '1' && b[3] <= '9' &&
         b.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv;
}

constexpr std::array kHtmlOpenings{
    "<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv, "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,
    "<DIV"sv,           "<FONT"sv, "<TABLE"sv, "<A"sv,    "<STYLE"sv,  "<TITLE"sv,
    "<B"sv,             "<BODY"sv, "<BR"sv,    "<P"sv,    "<!--"sv,
};

bool is_html(std::string_view b) {
  size_t i = 0;
  while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f')) ++i;
  const std::string_view rest = b.substr(i);
  for (std::string_view opening : kHtmlOpenings) {
    if (rest.size() <= opening.size()) continue;
    bool same = true;
    for (size_t k = 0; k < opening.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(rest[k])) == opening[k];
    }
    const char after = rest[opening.size()];
    if (same && (after == ' ' || after == '>')) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  for (const Signature& s : kSignatures) {
    if (starts_with_at(bytes, s.offset, s.magic)) return s.type;
  }
  if (is_webp(bytes)) return "image/webp";
  if (is_bmp(bytes)) return "image/bmp";
  if (is_bzip2(bytes)) return "application/x-bzip2";
  if (is_html(bytes)) return "text/html";
  return std::nullopt;
}

std::string_view content_type_for_suffix(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTable{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  const size_t dot = path.rfind('.');
  const std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [name, type] : kTable) {
    if (name == suffix) return type;
  }
  return "text/html";
}

std::string choose_content_type(std::string_view bytes, std::string_view path) {
  if (!path.ends_with(".svg")) {
    // Our sniffer names no type for bytes it does not recognise; the suffix table decides then.
    if (auto sniffed = sniff_content_type(bytes)) {
      return std::string(*sniffed);
    }
  }
  return std::string(content_type_for_suffix(path));
}

}  // namespace vellomira::site_store
