#pragma once
// A damaged file's notice, told once per run: the learner hears of it on whichever page asks
// first, and not again on the pages after it.
#include <atomic>
#include <optional>
#include <string>

namespace vellomira {

class OnceNotice {
 public:
  // `problem` the first time one is asked for, nullopt before (no problem) and after.
  std::optional<std::string> take(const std::optional<std::string>& problem) {
    if (!problem || given_.exchange(true)) return std::nullopt;
    return problem;
  }

 private:
  std::atomic<bool> given_{false};
};

}  // namespace vellomira
