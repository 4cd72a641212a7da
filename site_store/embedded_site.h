#pragma once
// The built site, compiled into the executable (library vellomira_embedded_site).
#include "site_store/asset_store.h"

namespace vellomira::site_store {

const AssetStore& embedded_asset_store();

}  // namespace vellomira::site_store
