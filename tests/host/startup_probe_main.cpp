// vellomira-startup-probe: the reader's start-up with an injected fault, for the tests.
//   failing-context  the context function fails
//   no-thread        the address space is capped so the 8 MiB context thread cannot start
//   bad-version      the configuration's version text does not parse
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "config/app_config.h"
#include "host/startup/run_application.h"
#include "site_store/embedded_site.h"

namespace {

// Current virtual size of this process in bytes.
std::size_t virtual_size() {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::size_t kib = 0;
  while (status >> key) {
    if (key == "VmSize:") {
      status >> kib;
      break;
    }
  }
  return kib * 1024;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellomira;
  const std::string mode = argc > 1 ? argv[1] : "";
  host::RunOptions options;
  if (mode == "failing-context") {
    options.make_context = [] { return host::ContextResult(Error{"injected failure"}); };
  } else if (mode == "bad-version") {
    options.make_context = [] {
      static config::AppConfig broken = config::app_config();
      broken.version = "31.36";
      return host::make_app_context(broken, site_store::embedded_asset_store());
    };
  } else if (mode == "no-thread") {
    // Room for small allocations, none for an 8 MiB stack.
    const rlim_t cap = virtual_size() + 2 * 1024 * 1024;
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
      std::perror("setrlimit");
      return 2;
    }
  } else {
    std::fprintf(stderr, "usage: vellomira-startup-probe failing-context|no-thread|bad-version\n");
    return 2;
  }
  return host::run_application(options);
}
