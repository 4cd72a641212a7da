/*
 * Turns the updater settings, the caller's transfer choices and the limits in force into one
 * HttpOptions for a manifest check or an installer download. make_http_options has bound_transfer
 * fill in the time and speed bounds, then adds what differs by kind: a check gets a body size cap,
 * a download the caller's cancel handle. The limits are read afresh on each call, so changed test
 * overrides apply from the next request.
 */
#include "updater/request_setup.h"

#include "updater/platform_info.h"

namespace vellomira::updater {

void bound_transfer(HttpOptions& options, const TransferLimits& limits, TransferKind kind) {
  options.connect_timeout = limits.connect;
  options.low_speed_bytes = limits.low_speed_bytes;
  options.low_speed_window = limits.low_speed_window;
  options.deadline = kind == TransferKind::Check ? limits.check_deadline : limits.download_deadline;
}

Expected<HttpOptions> make_http_options(const UpdaterSettings& settings, const TransferSettings& transfer,
                                        TransferKind kind, const LogSink& log) {
  HttpOptions options;
  options.user_agent = std::string(kComponentName) + "/" + std::string(kComponentVersion);
  options.accept_invalid_certs = settings.dangerous_accept_invalid_certs;
  options.accept_invalid_hostnames = settings.dangerous_accept_invalid_hostnames;
  options.timeout = transfer.timeout;
  bound_transfer(options, transfer_limits(), kind);
  if (kind == TransferKind::Check) {
    options.https_only = !settings.dangerous_insecure_transport_protocol;
    options.max_body_bytes = kMaxManifestBytes;
    options.too_large_message = kManifestTooLargeMessage;
  } else {
    options.https_only = true;
    options.cancel = transfer.cancel;
  }
  // no_proxy wins over a configured proxy, which is then neither validated nor passed on.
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
