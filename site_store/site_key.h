#pragma once
#include <string>
#include <string_view>

namespace vellomira::site_store {

// Candidate path -> table key: segments split at "/" and "\", empty and "."
// segments dropped, ".." kept literally, joined after a leading "/".
// A candidate without segments gives "/", which no table holds.
std::string site_key(std::string_view candidate);

}  // namespace vellomira::site_store
