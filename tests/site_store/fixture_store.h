#pragma once
// Small stores built in memory for the tests.
#include <map>
#include <memory>
#include <string>

#include "site_store/asset_store.h"

namespace vellomira::site_store::testing {

// Brotli stream of the bytes, as the generator makes it.
std::string compress(const std::string& bytes);

// Key -> stream, from key -> file bytes.
std::map<std::string, std::string, std::less<>> compress_all(const std::map<std::string, std::string>& files);

AssetStore store_of_streams(std::map<std::string, std::string, std::less<>> streams);
AssetStore store_of_files(const std::map<std::string, std::string>& files);

}  // namespace vellomira::site_store::testing
