// Platform services on Linux and other POSIX desktops.

#include <glib.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "updater/platform_services.h"
#include "updater/windows_command_line.h"

extern char** environ;

namespace vellomira::updater {
namespace {

// Starts args[0] in a session of its own, so that it outlives this process. posix_spawn
// returns once the child exists, so a caller may end the process right after.
Status spawn_detached(std::vector<std::string> args, bool search_path) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return make_error(ErrorKind::Io, "cannot start " + args[0]);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  const int failed = search_path ? posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                                 : posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (failed != 0) return make_error(ErrorKind::Io, "cannot start " + args[0] + ": " + g_strerror(failed));
  return {};
}

class PosixPlatformServices final : public PlatformServices {
 public:
  Expected<std::filesystem::path> desktop_folder() override {
    // GLib reads the XDG user-dirs file and falls back to ~/Desktop. A fresh account or a
    // minimal desktop may not have made it yet: make it as the user-dirs tool would.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (!dir || !*dir) return make_error(ErrorKind::FolderUnknown, "the Desktop folder is not known");
    if (g_mkdir_with_parents(dir, 0755) != 0) {
      return make_error(ErrorKind::Io, std::string("cannot create the Desktop folder ") + dir + ": " + g_strerror(errno));
    }
    return std::filesystem::path(dir);
  }

  Expected<std::filesystem::path> temp_folder() override {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) return make_error(ErrorKind::Io, ec.message());
    return dir;
  }

  std::optional<std::string> environment_variable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

  Status shell_open(const std::filesystem::path& program, const std::string& parameters) override {
    // The program gets the arguments a Windows program would see for this parameter string.
    std::vector<std::string> args = split_windows_command_line(parameters);
    args.insert(args.begin(), program.string());
    return spawn_detached(args, /*search_path=*/false);
  }

  Status open_document(const std::filesystem::path& document) override {
    // xdg-open picks the desktop's handler for the file (its package installer for a .deb).
    return spawn_detached({"xdg-open", document.string()}, /*search_path=*/true);
  }

  void exit_process(int status) override { _exit(status); }
};

}  // namespace

std::shared_ptr<PlatformServices> make_system_platform_services() { return std::make_shared<PosixPlatformServices>(); }

Expected<std::filesystem::path> current_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error(ErrorKind::Io, ec.message());
  return path;
}

}  // namespace vellomira::updater
