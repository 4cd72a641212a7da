#pragma once
// Real peers for the update facility's tests: a test certificate authority made with
// openssl, minisign keys and signatures made with Debian's minisign, and the HTTPS
// test server on 127.0.0.1.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "updater/platform_services.h"

namespace vellomira::updater::testing {

namespace fs = std::filesystem;

class TempDir : public test_support::TempFolder {
 public:
  TempDir() : TempFolder("vellomira-updater-test") {}
};

struct CommandResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// Runs a program found on PATH with stdin from /dev/null; fails the test if it cannot start.
CommandResult run_command(const std::vector<std::string>& argv);

std::string read_file(const fs::path& path);  // empty when the file cannot be read
void write_file(const fs::path& path, const std::string& content);
std::string base64(const std::string& bytes);

// A ZIP archive made with libzip; names are stored as given, even hostile ones, and a
// name ending in "/" is a folder entry.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// Certificates for the test server: from the test authority for localhost/127.0.0.1,
// from the test authority for another host name, and self-signed.
void make_test_certificates(const fs::path& dir);

class MinisignKey {
 public:
  explicit MinisignKey(const fs::path& dir);
  // The base64 of the public-key file, as the `pubkey` setting holds it.
  const std::string& pubkey_base64() const { return pubkey_base64_; }
  // Signs the file; returns the whole .sig text.
  std::string sign(const fs::path& file, bool legacy = false) const;

 private:
  fs::path dir_;
  std::string pubkey_base64_;
};

class TestServer {
 public:
  explicit TestServer(const fs::path& dir);  // dir must hold the certificates
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int good_port() const { return ports_.at("good"); }
  int wrong_host_port() const { return ports_.at("wrong"); }
  int untrusted_port() const { return ports_.at("untrusted"); }
  int proxy_port() const { return ports_.at("proxy"); }
  std::string url(const std::string& path) const;  // https://127.0.0.1:<good>/path

  void set_routes(const nlohmann::json& routes);
  std::vector<nlohmann::json> requests() const;
  // Paths of the requests whose connection closed before their answer was complete.
  std::vector<std::string> closed_early() const;
  std::vector<std::string> proxy_targets() const;

 private:
  fs::path dir_;
  std::unique_ptr<test_support::ChildProcess> server_;
  nlohmann::json ports_;
};

// A port on 127.0.0.1 on which nothing listens.
int closed_port();

// Records what the installer hand-off asks of the system.
class RecordingPlatform : public PlatformServices {
 public:
  explicit RecordingPlatform(fs::path temp) : temp_(std::move(temp)) {}
  Expected<fs::path> desktop_folder() override { return temp_ / "Desktop"; }
  Expected<fs::path> temp_folder() override { return temp_; }
  std::optional<std::string> environment_variable(const std::string& name) override {
    if (name == "SYSTEMROOT") return system_root;
    return std::nullopt;
  }
  Status shell_open(const fs::path& program, const std::string& parameters) override {
    events.push_back("open");
    opened_program = program;
    opened_parameters = parameters;
    return {};
  }
  void exit_process(int status) override {
    events.push_back("exit");
    exit_status = status;
  }

  std::optional<std::string> system_root;
  std::vector<std::string> events;
  std::optional<fs::path> opened_program;
  std::string opened_parameters;
  std::optional<int> exit_status;

 private:
  fs::path temp_;
};

}  // namespace vellomira::updater::testing
