// Argument readers the word-list commands need beyond the bridge's own (text, integers):
// a list of texts. Same invalid-arguments texts, never an exception.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/window_shell.h"

namespace vellomira::host {

Result<std::vector<std::string>> string_list_argument(const shell::Invocation& call, std::string_view name);

}  // namespace vellomira::host
