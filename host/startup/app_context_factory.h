// The context function: assembles the application context from the compiled-in data.
#pragma once

#include "config/app_config.h"
#include "shell/app_context.h"
#include "site_store/asset_store.h"
#include "common/result.h"

namespace vellomira::host {

using ContextResult = Result<shell::AppContext>;

// Checks the configuration's values (version and development address must parse) and
// bundles them with the site and the command permissions. An error text on failure.
ContextResult make_app_context(const config::AppConfig& config, const site_store::AssetStore& assets);

// The shipped context: the compiled-in AppConfig and the embedded site.
ContextResult make_shipped_app_context();

}  // namespace vellomira::host
