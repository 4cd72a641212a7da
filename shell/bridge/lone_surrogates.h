// Page strings are UTF-16 and may hold lone surrogates, which UTF-8 (and so the host's
// JSON values) cannot carry. On the way in, each one is written as a private pair of
// noncharacters; on the way out, that pair becomes the "\uXXXX" escape again, so the page
// gets back exactly what it sent.
#pragma once

#include <string>
#include <string_view>

namespace vellomira::shell {

// JSON text from a page -> the same JSON text with lone-surrogate escapes protected.
std::string protect_lone_surrogates(std::string_view json_text);
// JSON text written by the host (raw UTF-8) -> the protected pairs as "\uXXXX" escapes.
std::string restore_lone_surrogates(std::string_view json_text);

}  // namespace vellomira::shell
