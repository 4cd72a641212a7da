#pragma once
// The HTTP client settings shared by the manifest request and the download.

#include "updater/http.h"
#include "updater/log.h"
#include "updater/settings.h"
#include "updater/update_client.h"

namespace vellomira::updater {

// User agent, certificate flags, time-out and proxy rules; a proxy the client would
// refuse is a failure of its own.
Expected<HttpOptions> make_http_options(const UpdaterSettings& settings, const TransferSettings& transfer,
                                        const LogSink& log);

}  // namespace vellomira::updater
