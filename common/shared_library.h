#pragma once
// A shared library opened when a feature first needs it rather than with the program: a
// library linked in is loaded, relocated and initialised before main() on every start,
// which for the update check's and the voice's libraries cost the first page several
// milliseconds it had no use for.

#include <string>

#include "common/result.h"

namespace vellomira {

class SharedLibrary {
 public:
  // Opens `soname` (e.g. "libcurl.so.4"); the library stays loaded for the rest of the process.
  static Result<SharedLibrary> open(const std::string& soname);

  // The address of `name` in the library; an error naming the library and the symbol when absent.
  Result<void*> symbol(const char* name) const;

  // Sets `*slot` to `name`'s address, cast to the slot's function type; false when absent,
  // with the reason kept for `first_error()`.
  template <class Function>
  bool bind(Function*& slot, const char* name) {
    auto found = symbol(name);
    if (!found) {
      if (first_error_.empty()) first_error_ = found.error().message;
      return false;
    }
    slot = reinterpret_cast<Function*>(*found);
    return true;
  }
  const std::string& first_error() const { return first_error_; }

 private:
  SharedLibrary(void* handle, std::string soname) : handle_(handle), soname_(std::move(soname)) {}
  void* handle_;
  std::string soname_;
  std::string first_error_;
};

}  // namespace vellomira
