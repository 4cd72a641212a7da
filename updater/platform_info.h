#pragma once
// Words that describe the build target, used for platform keys and URL variables.

#include <string_view>

namespace vellomira::updater {

// Name and version of the update component itself: the HTTP user agent is name "/" version.
inline constexpr std::string_view kComponentName = "vellomira-updater";
inline constexpr std::string_view kComponentVersion = VELLOMIRA_UPDATER_COMPONENT_VERSION;

#if defined(_WIN32)
inline constexpr std::string_view kOsWord = "windows";
#elif defined(__APPLE__)
inline constexpr std::string_view kOsWord = "darwin";
#else
inline constexpr std::string_view kOsWord = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kArchWord = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kArchWord = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
inline constexpr std::string_view kArchWord = "i686";
#elif defined(__arm__)
inline constexpr std::string_view kArchWord = "armv7";
#else
inline constexpr std::string_view kArchWord = "unknown";
#endif

// Package kind recorded when the program was packaged ("deb", "rpm", "appimage",
// "msi", "nsis", "app"), or "unknown" when none was recorded.
inline constexpr std::string_view kBundleType = VELLOMIRA_BUNDLE_TYPE;

}  // namespace vellomira::updater
