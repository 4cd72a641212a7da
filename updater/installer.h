#pragma once
// Pieces of the installer hand-off: telling the payload kind, the temporary folder and
// the ZIP extraction.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "updater/error.h"

namespace vellomira::updater {

// Setup: an installer program; Package: a Windows Installer package; DebianPackage: a
// .deb for the desktop's package installer (Linux builds only).
enum class PayloadKind { Zip, Setup, Package, DebianPackage };

inline constexpr const char* kInvalidBinaryFormat = "invalid updater binary format";
inline constexpr const char* kBinaryNotInArchive = "binary for the current target not found in the archive";

// By the leading bytes: ZIP, "MZ" (setup program), the compound-file header (package) or,
// on Linux, an ar archive that starts with "debian-binary" (Debian package).
Expected<PayloadKind> detect_payload_kind(std::span<const std::uint8_t> bytes);

// Creates temp/<app>-<version>-updater-<six random letters or digits>.
Expected<std::filesystem::path> create_update_folder(const std::filesystem::path& temp, const std::string& app_name,
                                                     const std::string& version);

// Extracts every entry into `folder`. An entry whose name is absolute or climbs out
// with ".." fails the whole extraction before anything is written.
Status extract_zip(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder);

struct FoundInstaller {
  std::filesystem::path path;
  PayloadKind kind;
};

// The first entry of `folder` (by name) whose extension is exactly "exe" or "msi".
Expected<FoundInstaller> find_installer(const std::filesystem::path& folder);

}  // namespace vellomira::updater
