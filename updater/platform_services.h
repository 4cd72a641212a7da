#pragma once
// The few operating-system services the installer hand-off needs, behind one interface
// so that the hand-off can be exercised with a recording double.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "updater/error.h"

namespace vellomira::updater {

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // The current user's Desktop folder, made if it does not exist yet.
  virtual Expected<std::filesystem::path> desktop_folder() = 0;
  // The system's temporary folder.
  virtual Expected<std::filesystem::path> temp_folder() = 0;
  // An environment variable, or nothing when it is not set.
  virtual std::optional<std::string> environment_variable(const std::string& name) = 0;
  // Asks the shell to "open" `program` with a Windows-style parameter string: no parent
  // window, no working folder, normal show state. The program outlives this process. An
  // error when it could not be started.
  virtual Status shell_open(const std::filesystem::path& program, const std::string& parameters) = 0;
  // Hands a document (a Debian package) to the desktop's opener for its kind, which
  // outlives this process. An error when the opener could not be started.
  virtual Status open_document(const std::filesystem::path& document) { return shell_open(document, ""); }
  // Ends the process with `status` without waiting; a test double may return.
  virtual void exit_process(int status) = 0;
};

// The implementation for the system this program was built for.
std::shared_ptr<PlatformServices> make_system_platform_services();

// The running program's path, from the operating system.
Expected<std::filesystem::path> current_executable_path();

}  // namespace vellomira::updater
