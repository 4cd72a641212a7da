#pragma once
// The running version's type is the tree's shared semantic version; the configuration
// names it here for the code that reads config->version.
#include "vellomira/semantic_version.hpp"

namespace vellomira::config {
using vellomira::SemanticVersion;
}  // namespace vellomira::config
