#include "common/shared_library.h"

#include <dlfcn.h>

namespace vellomira {

Result<SharedLibrary> SharedLibrary::open(const std::string& soname) {
  // RTLD_LOCAL: its symbols stay out of the lookups of every library loaded after it.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return Error{"cannot load " + soname + ": " + (why ? why : "unknown error")};
  }
  return SharedLibrary(handle, soname);
}

Result<void*> SharedLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) return Error{soname_ + " has no " + name};
  return address;
}

}  // namespace vellomira
