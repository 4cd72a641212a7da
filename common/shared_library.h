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

// The table of entry points `bind_all(library, table)` fills from `soname`, made once per
// process and table type (thread-safe); the first missing library or symbol otherwise.
template <class Table, class BindAll>
const Result<const Table*>& shared_library_table(const char* soname, BindAll bind_all) {
  static const Result<const Table*> loaded = [&]() -> Result<const Table*> {
    auto library = SharedLibrary::open(soname);
    if (!library) return library.error();
    static Table table;
    if (!bind_all(*library, table)) return Error{library->first_error()};
    return &table;
  }();
  return loaded;
}

}  // namespace vellomira
