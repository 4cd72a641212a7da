#include "updater/request_setup.h"

#include "updater/platform_info.h"

namespace vellomira::updater {

Expected<HttpOptions> make_http_options(const UpdaterSettings& settings, const TransferSettings& transfer,
                                        const LogSink& log) {
  HttpOptions options;
  options.user_agent = std::string(kComponentName) + "/" + std::string(kComponentVersion);
  options.accept_invalid_certs = settings.dangerous_accept_invalid_certs;
  options.accept_invalid_hostnames = settings.dangerous_accept_invalid_hostnames;
  options.timeout = transfer.timeout;
  if (transfer.no_proxy) {
    if (log) log(LogLevel::Debug, "disabling proxy");
    options.no_proxy = true;
  } else if (transfer.proxy) {
    if (log) log(LogLevel::Debug, "using proxy " + *transfer.proxy);
    if (auto ok = validate_proxy(*transfer.proxy); !ok) return ok.error();
    options.proxy = transfer.proxy;
  }
  return options;
}

}  // namespace vellomira::updater
