#pragma once
// Command lines handed to a Windows setup program and to the Windows Installer.
// Plain functions, so that they are tested on every build target.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/settings.h"

namespace vellomira::updater {

// Quotes one argument for a Windows command line: double quotes when it is empty or holds
// a space, a tab or "/"; backslashes before an inner quote are doubled plus one; trailing
// backslashes are doubled before the closing quote.
std::string quote_windows_argument(std::string_view arg);

// Escapes one argument for the Windows Installer's LAUNCHAPPARGS property.
std::string escape_launch_app_argument(std::string_view arg);

// Parameters for a setup program: mode flags, "/UPDATE", "/ARGS", the quoted process
// arguments (the first, the program path, skipped), then the configured installer arguments.
std::vector<std::string> setup_parameters(InstallMode mode, const std::vector<std::string>& process_args,
                                          const std::vector<std::string>& installer_args);

// Parameters for msiexec installing `package_path`.
std::vector<std::string> msi_parameters(InstallMode mode, const std::string& package_path,
                                        const std::vector<std::string>& process_args,
                                        const std::vector<std::string>& installer_args);

// SYSTEMROOT + "\System32\msiexec.exe", or "msiexec.exe" when the variable is not set.
std::string msiexec_program(const std::optional<std::string>& system_root);

std::string join_parameters(const std::vector<std::string>& parameters);

// Splits a Windows command line into arguments the way the C runtime does, so that a
// non-Windows spawn hands the program the same arguments Windows would.
std::vector<std::string> split_windows_command_line(std::string_view line);

}  // namespace vellomira::updater
