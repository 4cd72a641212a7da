/*
 * Checks how the updater section of the configuration becomes UpdaterSettings and how
 * UpdateClient::build combines it with a version and the path of the executable. Parsing fills in
 * defaults, accepts two spellings of the keys and refuses insecure endpoints unless a flag allows
 * them. build passes on the errors of its inputs and adds its own for an empty endpoint list or a
 * path with no usable folder. kShipped is the valid section that both groups of tests start from.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "updater/settings.h"
#include "updater/update_client.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;

// The tests must not change this shared section. It leaves out the install mode and the flags, so
// whatever they hold after parsing is a default.
const json kShipped = {{"endpoints", {"https://primary.example/vellomiratheon_windows.json",
                                      "https://fallback.example/vellomiratheon_windows.json"}},
                       {"pubkey", "cHVia2V5"}};

TEST(UpdaterSettings, ShippedSectionTakesTheDefaults) {
  auto s = UpdaterSettings::from_json(kShipped);
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->endpoints, (std::vector<std::string>{"https://primary.example/vellomiratheon_windows.json",
                                                    "https://fallback.example/vellomiratheon_windows.json"}));
  EXPECT_EQ(s->pubkey, "cHVia2V5");
  // Passive is the install mode when the `windows` object is absent, and the three dangerous flags
  // stay off unless they are set.
  EXPECT_EQ(s->install_mode, InstallMode::Passive);
  EXPECT_TRUE(s->installer_args.empty());
  EXPECT_FALSE(s->dangerous_insecure_transport_protocol);
  EXPECT_FALSE(s->dangerous_accept_invalid_certs);
  EXPECT_FALSE(s->dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettings, AcceptsCamelAndKebabCase) {
  // The endpoint is plain http, which parses here only because the insecure transport flag is
  // true. The same url without the flag is the first row of the rejected sections.
  const json camel = {{"endpoints", {"http://a.example/x.json"}},
                      {"pubkey", "k"},
                      {"windows", {{"installMode", "quiet"}, {"installerArgs", {"/D=x"}}}},
                      {"dangerousInsecureTransportProtocol", true},
                      {"dangerousAcceptInvalidCerts", true},
                      {"dangerousAcceptInvalidHostnames", true}};
  const json kebab = {{"endpoints", {"http://a.example/x.json"}},
                      {"pubkey", "k"},
                      {"windows", {{"install-mode", "quiet"}, {"installer-args", {"/D=x"}}}},
                      {"dangerous-insecure-transport-protocol", true},
                      {"dangerous-accept-invalid-certs", true},
                      {"dangerous-accept-invalid-hostnames", true}};
  // Both spellings must give the same settings, so one set of checks serves for the two sections.
  for (const json& section : {camel, kebab}) {
    auto s = UpdaterSettings::from_json(section);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->install_mode, InstallMode::Quiet);
    EXPECT_EQ(s->installer_args, std::vector<std::string>{"/D=x"});
    EXPECT_TRUE(s->dangerous_insecure_transport_protocol);
    EXPECT_TRUE(s->dangerous_accept_invalid_certs);
    EXPECT_TRUE(s->dangerous_accept_invalid_hostnames);
  }
  for (auto [text, mode] : {std::pair{"basicUi", InstallMode::BasicUi}, {"passive", InstallMode::Passive}}) {
    // There are no endpoints here, yet parsing succeeds: a missing list is refused only later, by
    // UpdateClient::build.
    auto s = UpdaterSettings::from_json({{"pubkey", "k"}, {"windows", {{"installMode", text}}}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->install_mode, mode);
  }
}

TEST(UpdaterSettings, RejectsBadSections) {
  struct Case { json section; ErrorKind kind; std::string message; };
  // One bad endpoint spoils the section even after a good one, as the ftp row shows. Text that is
  // no url at all is of kind Url, not InsecureEndpoint. A single string in place of the endpoint
  // list is a type error and is not taken as a list of one.
  const Case cases[] = {
      {{{"endpoints", {"http://a.example/x.json"}}, {"pubkey", "k"}}, ErrorKind::InsecureEndpoint,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {{{"endpoints", {"https://a.example/x.json", "ftp://b.example/x.json"}}, {"pubkey", "k"}},
       ErrorKind::InsecureEndpoint, "The configured updater endpoint must use a secure protocol like `https`."},
      {{{"endpoints", {"not a url"}}, {"pubkey", "k"}}, ErrorKind::Url, "Bad scheme"},
      {{{"endpoints", {"https://a.example/x.json"}}}, ErrorKind::Settings, "missing field `pubkey`"},
      {{{"endpoints", "https://a.example/x.json"}, {"pubkey", "k"}}, ErrorKind::Settings,
       "invalid type for `endpoints`: expected a list of strings"},
      {{{"pubkey", "k"}, {"windows", {{"installMode", "loud"}}}}, ErrorKind::Settings,
       "invalid value for `installMode`: expected one of `basicUi`, `quiet`, `passive`"},
      {{{"pubkey", "k"}, {"dangerousAcceptInvalidCerts", "yes"}}, ErrorKind::Settings,
       "invalid type for `dangerousAcceptInvalidCerts`: expected a boolean"},
  };
  for (const auto& c : cases) {
    auto s = UpdaterSettings::from_json(c.section);
    ASSERT_FALSE(s) << c.section.dump();
    // The kind is compared as well as the message, since callers may branch on it.
    EXPECT_EQ(s.error().kind, c.kind) << c.section.dump();
    EXPECT_EQ(s.error().message, c.message) << c.section.dump();
  }
}

TEST(UpdateClientBuild, FailsWithTheFacilityMessages) {
  const std::filesystem::path exe = "/opt/vellomira/vellomira";
  // The path is an Expected, so a case can hand build a failed lookup of the executable as well as
  // a real path.
  struct Case { json section; std::string version; Expected<std::filesystem::path> path; std::string message; };
  // A missing list and an empty one give the same message; json::array() is spelled out because
  // empty braces would not make a JSON array. "vellomira" has no parent folder and "/" names no
  // file in one, so neither gives an extract path. The failed lookup and the short version 31.36
  // come through with their own messages unchanged.
  const Case cases[] = {
      {{{"pubkey", "k"}}, "31.36.0", exe, "Updater does not have any endpoints set."},
      {{{"endpoints", json::array()}, {"pubkey", "k"}}, "31.36.0", exe, "Updater does not have any endpoints set."},
      {kShipped, "31.36.0", std::filesystem::path("vellomira"), "Failed to determine updater package extract path."},
      {kShipped, "31.36.0", std::filesystem::path("/"), "Failed to determine updater package extract path."},
      {kShipped, "31.36.0", Error{ErrorKind::Io, "No such file or directory"}, "No such file or directory"},
      {kShipped, "31.36", exe, "unexpected end of input after minor version number, expected '.'"},
  };
  for (const auto& c : cases) {
    // Only the section, version and path vary between rows; the application name stays the same.
    auto client = UpdateClient::build(c.section, "Vellomira", c.version, c.path);
    ASSERT_FALSE(client) << c.section.dump();
    EXPECT_EQ(client.error().message, c.message);
  }
}

TEST(UpdateClientBuild, BuildsFromTheShippedSection) {
  auto client = UpdateClient::build(kShipped, "Vellomira", "31.36.0", std::filesystem::path("/opt/vellomira/vellomira"));
  ASSERT_TRUE(client) << client.error().message;
  EXPECT_EQ(client->current_version().to_string(), "31.36.0");
  // The extract path is the folder that holds the executable, without the file name.
  EXPECT_EQ(client->extract_path(), "/opt/vellomira");
  EXPECT_EQ(client->settings().endpoints.size(), 2u);

  auto here = current_executable_path();
  ASSERT_TRUE(here) << here.error().message;
  // The lookup result goes in without being unwrapped, which is how build can pass on its error.
  // This run uses the test program's own path.
  EXPECT_TRUE(UpdateClient::build(kShipped, "Vellomira", "31.36.0", here));
}

}  // namespace
}  // namespace vellomira::updater
