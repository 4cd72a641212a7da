#pragma once
// The HTTP client settings shared by the manifest request and the download.

#include "updater/http.h"
#include "updater/log.h"
#include "updater/settings.h"
#include "updater/transfer_limits.h"
#include "updater/update_client.h"

namespace vellomira::updater {

enum class TransferKind { Check, Download };

// The connect limit, the low-speed floor and the whole-transfer deadline of `kind`.
void bound_transfer(HttpOptions& options, const TransferLimits& limits, TransferKind kind);

// User agent, certificate flags, time-out, proxy rules, the transfer's bounds and which
// schemes it may use: a download only https, a manifest request https unless the settings
// allow an insecure endpoint. A proxy the client would refuse is a failure of its own.
Expected<HttpOptions> make_http_options(const UpdaterSettings& settings, const TransferSettings& transfer,
                                        TransferKind kind, const LogSink& log);

}  // namespace vellomira::updater
