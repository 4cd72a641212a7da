#pragma once
// One HTTPS test server, test authority and signing key per test process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/updater/support/test_support.h"
#include "updater/test_overrides.h"
#include "updater/update_client.h"

namespace vellomira::updater::testing {

class EndpointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Test traffic stays on 127.0.0.1: a proxy from the environment would only get in the way.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(name);
    dir_ = new TempDir();
    make_test_certificates(dir_->path());
    server_ = new TestServer(dir_->path());
    key_ = new MinisignKey(dir_->path() / "key");
  }
  static void TearDownTestSuite() {
    delete key_;
    delete server_;
    delete dir_;
  }
  void SetUp() override { server_->set_routes(nlohmann::json::object()); }

  static TestServer& server() { return *server_; }
  static const MinisignKey& key() { return *key_; }
  static fs::path dir() { return dir_->path(); }
  static fs::path ca() { return dir_->path() / "ca.pem"; }

  // A client for these endpoints that records its log; each test trusts the test authority.
  UpdateClient client(const std::vector<std::string>& endpoints, const std::string& running = "31.36.0",
                      nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json section = {{"endpoints", endpoints}, {"pubkey", key_->pubkey_base64()}};
    section.update(extra);
    auto built = UpdateClient::build(section, "Vellomira", running, fs::path("/opt/vellomira/vellomira"),
                                     {"/opt/vellomira/vellomira", "--page", "lesson 3"});
    EXPECT_TRUE(built) << built.error().message;
    built->set_log_sink([this](LogLevel level, const std::string& line) {
      log.push_back((level == LogLevel::Debug ? "debug: " : "error: ") + line);
    });
    return std::move(*built);
  }

  // An address on the server's plain-http listener.
  static std::string plain_http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server_->proxy_port()) + path;
  }

  // Installer addresses not served over https, the routes they need and the message each is
  // refused with: an http address, and an https address that redirects to one.
  struct InsecureInstaller {
    std::string name;
    std::string url;
    nlohmann::json routes;
    std::string message;
  };
  static std::vector<InsecureInstaller> insecure_installers() {
    return {{"an http address", plain_http("/installer"), nlohmann::json::object(), kInsecureDownloadMessage},
            {"an https address redirecting to http", server_->url("/moved"),
             {{"/moved", {{"status", 302}, {"headers", {{"Location", plain_http("/installer")}}}, {"body", "moved"}}}},
             kInsecureRedirectMessage}};
  }

  std::vector<std::string> log;

 private:
  // Made after SetUpTestSuite, so the authority's file exists.
  ScopedTestOverrides trust_test_authority_{TestOverrides{.trust_anchors = ca()}};

  static TempDir* dir_;
  static TestServer* server_;
  static MinisignKey* key_;
};

inline TempDir* EndpointTest::dir_ = nullptr;
inline TestServer* EndpointTest::server_ = nullptr;
inline MinisignKey* EndpointTest::key_ = nullptr;

inline nlohmann::json json_route(const nlohmann::json& body, int status = 200) {
  return {{"status", status}, {"body", body.dump()}, {"headers", {{"Content-Type", "application/json"}}}};
}

}  // namespace vellomira::updater::testing
