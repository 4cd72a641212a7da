#pragma once
// Content type of a response: the leading bytes first, then the path's suffix.
#include <optional>
#include <string>
#include <string_view>

namespace vellomira::site_store {

// The type named by the bytes' leading signature (images, fonts, archives and
// compressed streams, WebAssembly, HTML markup), or nullopt.
std::optional<std::string_view> sniff_content_type(std::string_view bytes);

// The type for the text after the last "." of the path (the whole path when
// it has none); "text/html" for anything not in the table.
std::string_view content_type_for_suffix(std::string_view path);

// Sniffed type unless the path ends with ".svg"; else the suffix table.
std::string choose_content_type(std::string_view bytes, std::string_view path);

}  // namespace vellomira::site_store
