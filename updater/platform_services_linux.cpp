// Platform services on Linux and other POSIX desktops.

#include <glib.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "updater/platform_services.h"
#include "updater/windows_command_line.h"

extern char** environ;

namespace vellomira::updater {
namespace {

class PosixPlatformServices final : public PlatformServices {
 public:
  Expected<std::filesystem::path> desktop_folder() override {
    // GLib reads the XDG user-dirs file and falls back to ~/Desktop.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (!dir || !*dir) return make_error(ErrorKind::Io, "the Desktop folder is not known");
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

  void shell_open(const std::filesystem::path& program, const std::string& parameters) override {
    std::vector<std::string> args = split_windows_command_line(parameters);
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its own session, so that it outlives this process; the outcome is not looked at.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return;
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid;
    (void)posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
  }

  void open_document(const std::filesystem::path& document) override {
    // xdg-open picks the desktop's handler for the file (its package installer for a .deb).
    std::string opener = "xdg-open";
    std::string path = document.string();
    char* argv[] = {opener.data(), path.data(), nullptr};
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return;
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid;
    (void)posix_spawnp(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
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
