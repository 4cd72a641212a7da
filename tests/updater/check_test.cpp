/*
 * Runs UpdateClient::check() against a local HTTPS test server and looks at the outcome, the
 * requests that arrived and the lines logged. A test sets the server's routes first, then builds a
 * client with client() or UpdateClient::build, adjusts it and calls check(). The result has three
 * forms: an error, success without a value when there is nothing to install, and success with a
 * PendingUpdate. Many tests put a second endpoint that would answer behind the first, so whether
 * it was asked tells which failures end the check and which move it on. The server's request list
 * and the log are shared state, renewed with set_routes and log.clear() between the steps of a
 * test.
 */
#include <cstdlib>

#include "tests/support/scoped_environment.h"
#include "tests/updater/endpoint_fixture.h"
#include "updater/platform_info.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using testing::json_route;

// The key under which a manifest's "platforms" object lists the machine running the test, its
// system and processor words joined by a hyphen.
const std::string kOurKey = std::string(kOsWord) + "-" + std::string(kArchWord);

// Adds two helpers to the endpoint fixture: flat builds a manifest with url and signature at the
// top level, and paths_asked lists the paths the server saw, in order.
class Check : public testing::EndpointTest {
 protected:
  // key lets a test put the version under another name, as the "name key" case does.
  json flat(const std::string& version, const std::string& key = "version") {
    return {{key, version}, {"notes", "Fixes"}, {"pub_date", "2026-12-01T08:00:00+08:00"},
            {"url", server().url("/installer.exe")}, {"signature", "c2lnbmF0dXJl"}};
  }
  std::vector<std::string> paths_asked() {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) out.push_back(r["url"]);
    return out;
  }
};

struct EndpointCase {
  std::string name;
  json primary;   // route, or "unreachable"
  json fallback;  // route
  // The version the client takes itself to be, which the manifest's version is compared with.
  std::string running;
  // Update is success with a value, NoUpdate success without one, and Failure an error.
  enum { Update, NoUpdate, Failure } outcome;
  std::string expected;  // version of the update, or (part of) the failure message
  bool fallback_asked;
};

// Taken together, the cases fix when the next endpoint is asked: after an error status, a failed
// connection or JSON that is not a valid manifest. A 204, a valid manifest, a body that is not
// JSON and nesting that is too deep all end the check at the first endpoint.
TEST_F(Check, EndpointCases) {
  const json not_found = {{"status", 404}, {"body", "missing"}};
  // This manifest is valid, so the fallback is not asked, yet it has no entry for this machine.
  // Its version, 31.0.0, is also below the running 31.36.0, and the case still expects a failure:
  // a missing platform is reported even when there would be nothing to install.
  json per_platform_other = flat("31.0.0");
  per_platform_other["platforms"] = {{"windows-aarch64", {{"url", "https://x.example/a.exe"}, {"signature", "s"}}}};
  // Without a "platforms" object the top-level url and signature are required, so leaving one out
  // makes the manifest invalid and the fallback is asked. The fallback's 404 does not replace the
  // first error, which is the one reported.
  json flat_no_url = flat("31.37.0");
  flat_no_url.erase("url");
  json flat_no_signature = flat("31.37.0");
  flat_no_signature.erase("signature");
  json bad_date = flat("31.37.0");
  // "2026-12-01" takes up offsets 0 to 9, so the space stands at offset 10, where the "T" belongs.
  bad_date["pub_date"] = "2026-12-01 08:00";

  // The version cases run on either side of equality: against 31.36.0, both 31.35.9 and
  // 31.36.0-beta are lower, while build metadata counts too, so 31.36.0+2 is newer than 31.36.0+1.
  // Leading v's are dropped however many there are. The last case nests 70 arrays inside an
  // object, a little over the limit of 64, to show that the depth is also checked below the top
  // level.
  const std::vector<EndpointCase> cases = {
      {"204 first", {{"status", 204}}, json_route(flat("31.37.0")), "31.36.0", EndpointCase::NoUpdate, "", false},
      {"500 then valid", {{"status", 500}, {"body", "oops"}}, json_route(flat("31.37.0")), "31.36.0",
       EndpointCase::Update, "31.37.0", true},
      {"unreachable then valid", "unreachable", json_route(flat("31.37.0")), "31.36.0", EndpointCase::Update,
       "31.37.0", true},
      {"unreachable then 404", "unreachable", not_found, "31.36.0", EndpointCase::Failure, "127.0.0.1", true},
      {"both 404", not_found, not_found, "31.36.0", EndpointCase::Failure,
       "Could not fetch a valid release JSON from the remote", true},
      {"non-JSON first", {{"status", 200}, {"body", "<html>"}}, json_route(flat("31.37.0")), "31.36.0",
       EndpointCase::Failure, "[json.exception.parse_error.101]", false},
      {"invalid manifest then valid", json_route({{"notes", "no version"}}), json_route(flat("31.37.0")), "31.36.0",
       EndpointCase::Update, "31.37.0", true},
      {"invalid manifest then 404", json_route({{"notes", "no version"}}), not_found, "31.36.0",
       EndpointCase::Failure, "missing field `version`", true},
      {"one leading v", json_route(flat("v31.37.0")), not_found, "31.36.0", EndpointCase::Update, "31.37.0", false},
      {"two leading v", json_route(flat("vv31.37.0")), not_found, "31.36.0", EndpointCase::Update, "31.37.0", false},
      {"name key", json_route(flat("31.37.0", "name")), not_found, "31.36.0", EndpointCase::Update, "31.37.0", false},
      {"equal version", json_route(flat("31.36.0")), not_found, "31.36.0", EndpointCase::NoUpdate, "", false},
      {"lower version", json_route(flat("31.35.9")), not_found, "31.36.0", EndpointCase::NoUpdate, "", false},
      {"pre-release of running", json_route(flat("31.36.0-beta")), not_found, "31.36.0", EndpointCase::NoUpdate, "",
       false},
      {"newer build metadata", json_route(flat("31.36.0+2")), not_found, "31.36.0+1", EndpointCase::Update,
       "31.36.0+2", false},
      {"older build metadata", json_route(flat("31.36.0+1")), not_found, "31.36.0+2", EndpointCase::NoUpdate, "",
       false},
      {"not a version", json_route(flat("latest")), not_found, "31.36.0", EndpointCase::Failure,
       "unexpected character 'l' while parsing major version number", true},
      {"per-platform without our key", json_route(per_platform_other), not_found, "31.36.0", EndpointCase::Failure,
       "None of the fallback platforms `[\"" + kOurKey + "\"]` were found in the response `platforms` object", false},
      {"flat without url", json_route(flat_no_url), not_found, "31.36.0", EndpointCase::Failure,
       "the `url` field was not set on the updater response", true},
      {"flat without signature", json_route(flat_no_signature), not_found, "31.36.0", EndpointCase::Failure,
       "the `signature` field was not set on the updater response", true},
      {"bad pub_date", json_route(bad_date), not_found, "31.36.0", EndpointCase::Failure,
       "invalid value for `pub_date`: expected 'T' at offset 10", true},
      // Deep enough to overflow the stack of whoever copies or prints the tree, and within
      // the manifest's size bound, so that the nesting check is what refuses it.
      {"nested 120,000 deep", {{"status", 200}, {"body", std::string(120000, '[') + std::string(120000, ']')}},
       json_route(flat("31.37.0")), "31.36.0", EndpointCase::Failure, "nested more than 64 levels deep", false},
      {"deep inside the notes object", {{"status", 200}, {"body", "{\"version\":\"31.37.0\",\"x\":" + std::string(70, '[') +
                                                            std::string(70, ']') + "}"}},
       not_found, "31.36.0", EndpointCase::Failure, "nested more than 64 levels deep", false},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fallback is served in every case, so whether it was requested depends on the client
    // alone.
    json routes = {{"/fallback.json", c.fallback}};
    std::string primary = server().url("/primary.json");
    // No server answers on this port, so the connection itself fails, which is a different path
    // from an error status.
    if (c.primary == "unreachable") primary = "https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/primary.json";
    else routes["/primary.json"] = c.primary;
    server().set_routes(routes);

    auto result = client({primary, server().url("/fallback.json")}, c.running).check();
    switch (c.outcome) {
      case EndpointCase::Update:
        ASSERT_TRUE(result) << result.error().message;
        ASSERT_TRUE(result->has_value());
        EXPECT_EQ((*result)->version, c.expected);
        break;
      case EndpointCase::NoUpdate:
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_FALSE(result->has_value());
        break;
      case EndpointCase::Failure:
        ASSERT_FALSE(result);
        // Only a part of the message is compared, since the rest can vary, for instance with the
        // port.
        EXPECT_NE(result.error().message.find(c.expected), std::string::npos) << result.error().message;
        break;
    }
    const auto asked = paths_asked();
    // The count covers this case alone because set_routes began a new request list; otherwise
    // requests from earlier cases would add up.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/fallback.json"), c.fallback_asked ? 1 : 0);
  }
}

TEST_F(Check, PendingUpdateCarriesTheManifest) {
  // The leading v must go while the pre-release and build parts stay, giving 31.37.0-rc.1+7.
  json manifest = flat("v31.37.0-rc.1+7");
  // flat has already set a url and a signature at the top level, so the test also shows that the
  // entry for this machine wins over them: the download is /ours.exe, not /installer.exe.
  manifest["platforms"] = {{kOurKey, {{"url", server().url("/ours.exe")}, {"signature", "b3Vycw=="}}},
                           {"windows-x86_64", {{"url", "https://x.example/win.exe"}, {"signature", "d2lu"}}}};
  // The client has no use for this field; it is here to show that raw_json keeps the manifest
  // whole.
  manifest["extra"] = {1, 2, 3};
  server().set_routes({{"/m.json", json_route(manifest)}});
  auto c = client({server().url("/m.json")});
  c.add_header("X-Channel", "beta");
  bool hook_ran = false;
  c.set_exit_hook([&] { hook_ran = true; });
  auto result = c.check();
  ASSERT_TRUE(result && result->has_value()) << (result ? "no update" : result.error().message);
  const PendingUpdate& u = **result;
  EXPECT_EQ(u.current_version, "31.36.0");
  EXPECT_EQ(u.version, "31.37.0-rc.1+7");
  ASSERT_TRUE(u.date);
  // 08:00 at +08:00 is midnight UTC on 1 December 2026. The text form below keeps the offset that
  // the manifest gave.
  EXPECT_EQ(u.date->unix_seconds(), 1796083200);
  EXPECT_EQ(*u.date_text(), "2026-12-01T08:00:00+08:00");
  // A copy, because u is const. A year of 10000 does not fit the four digits of the date format,
  // so date_text returns an error.
  PendingUpdate impossible = u;
  impossible.date->year = 10000;
  EXPECT_EQ(impossible.date_text().error().message, "Failed to format date");
  EXPECT_EQ(u.body, "Fixes");
  EXPECT_EQ(u.download_url, server().url("/ours.exe"));
  EXPECT_EQ(u.signature, "b3Vycw==");
  // The target is the system word alone, although the manifest entry was found under the longer
  // system and processor key.
  EXPECT_EQ(u.target, kOsWord);
  EXPECT_EQ(u.raw_json, manifest);
  // Only the header added by the caller is carried over to the download; the Accept that check()
  // sends by itself is not in the list.
  EXPECT_EQ(u.transfer.headers, (Headers{{"X-Channel", "beta"}}));
  EXPECT_EQ(u.process_args, (std::vector<std::string>{"/opt/vellomira/vellomira", "--page", "lesson 3"}));
  EXPECT_EQ(u.app_name, "Vellomira");
  EXPECT_EQ(u.settings.pubkey, key().pubkey_base64());
  EXPECT_EQ(u.settings.install_mode, InstallMode::Passive);
  ASSERT_TRUE(u.exit_hook);
  // Calling the hook from the update shows that it is the one set on the client above.
  u.exit_hook();
  EXPECT_TRUE(hook_ran);

  // No notes and no date: both stay absent.
  server().set_routes({{"/m.json", json_route({{"version", "31.37.0"}, {"url", server().url("/i.exe")}, {"signature", "s"}})}});
  auto bare = client({server().url("/m.json")}).check();
  ASSERT_TRUE(bare && bare->has_value());
  EXPECT_FALSE((*bare)->body);
  EXPECT_FALSE((*bare)->date);
  // Two layers: date_text itself succeeds and the optional inside is empty, so a missing date is
  // told apart from one that cannot be formatted.
  ASSERT_TRUE((*bare)->date_text());
  EXPECT_EQ(*(*bare)->date_text(), std::nullopt);
}

TEST_F(Check, RequestCarriesHeadersAndSubstitutedVariables) {
  std::string path = "/";
  // The plus sign of 31.36.0+build.5 has to arrive as %2B. This is the only path served, so a
  // wrong substitution would end in an error.
  path.append(kOsWord).append("/").append(kArchWord).append("/31.36.0%2Bbuild.5/").append(kBundleType).append(".json");
  server().set_routes({{path, json_route(flat("31.37.0"))}});
  auto c = client({server().url("/{{target}}/{{arch}}/{{current_version}}/{{bundle_type}}.json")}, "31.36.0+build.5");
  c.add_header("X-Channel", "beta");
  auto result = c.check();
  ASSERT_TRUE(result) << result.error().message;
  auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["url"], path);
  EXPECT_EQ(requests[0]["headers"]["accept"], "application/json");
  EXPECT_EQ(requests[0]["headers"]["user-agent"], "vellomira-updater/1.0.0");
  EXPECT_EQ(requests[0]["headers"]["x-channel"], "beta");

  // A caller's own Accept header is kept, and a custom target replaces the os word.
  server().set_routes({{"/windows-x86_64-nsis.json", json_route(flat("31.37.0"))}});
  auto custom = client({server().url("/{{target}}.json")});
  custom.add_header("accept", "application/vnd.vellomira+json").set_custom_target("windows-x86_64-nsis");
  auto custom_result = custom.check();
  ASSERT_TRUE(custom_result) << custom_result.error().message;
  // A flat manifest has no platform keys to match, so here the custom target only fills the URL
  // and is passed on in the update.
  EXPECT_EQ((*custom_result)->target, "windows-x86_64-nsis");
  requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["headers"]["accept"], "application/vnd.vellomira+json");

  // Variables that a URL parser has already escaped are replaced as well.
  std::string escaped = "/";
  escaped.append(kArchWord).append("-31.36.0.json");
  server().set_routes({{escaped, json_route(flat("31.37.0"))}});
  // %7B and %7D are the escaped braces, so %7B%7Barch%7D%7D stands for {{arch}}.
  auto encoded = client({server().url("/%7B%7Barch%7D%7D-%7B%7Bcurrent_version%7D%7D.json")}).check();
  ASSERT_TRUE(encoded) << encoded.error().message;
  requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["url"], escaped);
}

TEST_F(Check, PlainHttpEndpointIsAskedOnlyWhenAllowed) {
  // The proxy listener speaks plain HTTP and answers ordinary requests with 405.
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(server().proxy_port()) + "/m.json";
  // build() itself refuses the address, so no client exists that could send a request.
  auto refused = UpdateClient::build(json{{"endpoints", {endpoint}}, {"pubkey", "k"}}, "Vellomira", "31.36.0",
                                     fs::path("/opt/vellomira/vellomira"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The configured updater endpoint must use a secure protocol like `https`.");
  auto allowed = client({endpoint}, "31.36.0", {{"dangerousInsecureTransportProtocol", true}}).check();
  ASSERT_FALSE(allowed);
  // This is the message for an endpoint that answered with an error status, so the request did go
  // out and met the 405.
  EXPECT_EQ(allowed.error().message, "Could not fetch a valid release JSON from the remote");
  EXPECT_EQ(log.front(), "debug: checking for updates " + endpoint);
}

TEST_F(Check, HeadersThatWouldSplitTheRequestAreRefused) {
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  // A line break would start a second header, and a NUL, a space in the name and an empty name are
  // not valid in a header either. The NUL value gives its length of 3 so that the string does not
  // stop after "a".
  const std::pair<std::string, std::string> cases[] = {
      {"X-Channel", "beta\r\nX-Injected: 1"}, {"X-Channel", std::string("a\0b", 3)}, {"Bad Name", "v"}, {"", "v"}};
  for (const auto& [name, value] : cases) {
    auto c = client({server().url("/m.json")});
    // add_header reports nothing; the refusal comes from check().
    c.add_header(name, value);
    auto result = c.check();
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error().kind, ErrorKind::Http);
  }
  // Every refusal came before anything was sent, although the route would have answered.
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(Check, CustomTargetAndComparator) {
  // 31.0.0 is lower than the client's default 31.36.0, so the usual comparison would offer
  // nothing.
  json manifest = flat("31.0.0");
  manifest["platforms"] = {{"windows-x86_64-msi", {{"url", server().url("/p.msi")}, {"signature", "cA=="}}}};
  server().set_routes({{"/m.json", json_route(manifest)}});

  auto missing = client({server().url("/m.json")});
  // A custom target must match a key in full: windows-x86_64 does not find windows-x86_64-msi, and
  // the message names the one target asked for, not a list of fallbacks.
  missing.set_custom_target("windows-x86_64");
  auto r1 = missing.check();
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error().message, "the platform `windows-x86_64` was not found in the response `platforms` object");

  auto downgrade = client({server().url("/m.json")});
  downgrade.set_custom_target("windows-x86_64-msi").set_version_comparator(allow_downgrades_comparator());
  auto r2 = downgrade.check();
  ASSERT_TRUE(r2 && r2->has_value());
  EXPECT_EQ((*r2)->version, "31.0.0");
  EXPECT_EQ((*r2)->download_url, server().url("/p.msi"));

  // Now the running version equals the manifest's. The comparator allows a lower version but still
  // offers nothing for the same one.
  auto same = client({server().url("/m.json")}, "31.0.0");
  same.set_custom_target("windows-x86_64-msi").set_version_comparator(allow_downgrades_comparator());
  auto r3 = same.check();
  ASSERT_TRUE(r3);
  EXPECT_FALSE(r3->has_value());
}

TEST_F(Check, LogsEachStep) {
  server().set_routes({{"/a.json", {{"status", 500}}}, {"/b.json", json_route(flat("31.37.0"))}});
  auto result = client({server().url("/a.json"), server().url("/b.json")}).check();
  ASSERT_TRUE(result && result->has_value());
  // Two lines for the endpoint that failed, then four for the one that answered: the request, the
  // raw response, the parsed release and the key looked up.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "debug: checking for updates " + server().url("/a.json"));
  EXPECT_EQ(log[1], "error: update endpoint did not respond with a successful status code");
  EXPECT_EQ(log[2], "debug: checking for updates " + server().url("/b.json"));
  EXPECT_EQ(log[3], "debug: update response: " + flat("31.37.0").dump());
  EXPECT_TRUE(log[4].starts_with("debug: parsed release response {")) << log[4];
  EXPECT_EQ(log[5], "debug: Searching for updater target '" + kOurKey + "' in release data");

  log.clear();
  server().set_routes({{"/a.json", {{"status", 204}}}});
  // A 204 is a success without an update, so check() must not return an error.
  ASSERT_TRUE(client({server().url("/a.json")}).check());
  EXPECT_EQ(log.back(), "debug: update endpoint returned 204 No Content");

  log.clear();
  // A number instead of a string makes the manifest invalid, and with no other endpoint left the
  // check fails.
  server().set_routes({{"/a.json", json_route({{"version", 3}})}});
  ASSERT_FALSE(client({server().url("/a.json")}).check());
  EXPECT_EQ(log.back(), "error: failed to deserialize update response: invalid type for `version`: expected a string");

  log.clear();
  const std::string closed = "https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/a.json";
  ASSERT_FALSE(client({closed}).check());
  EXPECT_TRUE(log.back().starts_with("error: failed to check for updates: ")) << log.back();
}

TEST_F(Check, CertificatesAreVerifiedAsInProduction) {
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  // Path and scheme stay the same, so the cases differ only in host, port, flags and trust.
  auto at = [&](int port, const std::string& host = "127.0.0.1") {
    return "https://" + host + ":" + std::to_string(port) + "/m.json";
  };
  struct Case { std::string name; std::string url; json flags; bool trust_test_authority; bool ok; };
  // The two flags reach differently far. Accepting invalid host names lifts only the name check,
  // so a certificate from an unknown issuer is still refused, while accepting invalid certificates
  // lets that one through.
  const std::vector<Case> cases = {
      {"authority's certificate by address", at(server().good_port()), json::object(), true, true},
      {"authority's certificate by name", at(server().good_port(), "localhost"), json::object(), true, true},
      {"test authority not trusted", at(server().good_port()), json::object(), false, false},
      {"wrong host", at(server().wrong_host_port()), json::object(), true, false},
      {"wrong host, invalid host names accepted", at(server().wrong_host_port()),
       {{"dangerousAcceptInvalidHostnames", true}}, true, true},
      {"untrusted", at(server().untrusted_port()), json::object(), true, false},
      {"untrusted, invalid host names accepted", at(server().untrusted_port()),
       {{"dangerousAcceptInvalidHostnames", true}}, true, false},
      {"untrusted, invalid certificates accepted", at(server().untrusted_port()),
       {{"dangerousAcceptInvalidCerts", true}}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json section = {{"endpoints", {c.url}}, {"pubkey", "k"}};
    section.update(c.flags);
    // Built directly, so the section holds only the flags of this case.
    auto built = UpdateClient::build(section, "Vellomira", "31.36.0", fs::path("/opt/vellomira/vellomira"));
    ASSERT_TRUE(built);
    // The override has to be alive while check() runs, and it ends with this round of the loop, so
    // no case inherits another's trust.
    ScopedTestOverrides trust(c.trust_test_authority ? TestOverrides{.trust_anchors = ca()} : TestOverrides{});
    auto result = built->check();
    if (c.ok) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_TRUE(result->has_value());
    } else {
      ASSERT_FALSE(result);
      // A refused certificate is reported as the same kind of error as a refused header, so the
      // kind alone does not tell them apart.
      EXPECT_EQ(result.error().kind, ErrorKind::Http) << result.error().message;
    }
  }
}

TEST_F(Check, ProxySettings) {
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server().proxy_port());
  // The proxy is asked for a host and port, not a full URL, so this is the form in which it
  // records its targets.
  const std::string target = "127.0.0.1:" + std::to_string(server().good_port());

  auto via = client({server().url("/m.json")});
  via.set_proxy(proxy);
  ASSERT_TRUE(via.check());
  EXPECT_EQ(server().proxy_targets(), std::vector<std::string>{target});
  EXPECT_NE(std::find(log.begin(), log.end(), "debug: using proxy " + proxy), log.end());

  // Setting the routes again also empties the lists of requests and proxy targets, which the
  // checks below rely on.
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  log.clear();
  auto direct = client({server().url("/m.json")});
  // set_no_proxy wins even over a proxy set explicitly on the same client.
  direct.set_proxy(proxy).set_no_proxy(true);
  ASSERT_TRUE(direct.check());
  EXPECT_TRUE(server().proxy_targets().empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "debug: disabling proxy"), log.end());

  auto refused = client({server().url("/m.json")});
  // set_proxy accepts the text as it is; the scheme is judged when check() runs.
  refused.set_proxy("ftp://127.0.0.1:1");
  auto r = refused.check();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "unsupported proxy scheme `ftp`");
  EXPECT_EQ(server().requests().size(), 1u);  // the direct check only; the refused proxy sent nothing

  // Without settings of its own the client follows the environment, unless told not to.
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  test_support::ScopedEnvironment env;  // put back when the test ends
  env.set("https_proxy", proxy);
  env.unset("no_proxy");
  env.unset("NO_PROXY");
  auto from_env = client({server().url("/m.json")}).check();
  auto bypass = client({server().url("/m.json")}).set_no_proxy(true).check();
  ASSERT_TRUE(from_env);
  ASSERT_TRUE(bypass);
  // Two checks succeeded but the proxy saw one target: the first client followed the environment
  // and the second went direct.
  EXPECT_EQ(server().proxy_targets(), std::vector<std::string>{target});
}

TEST_F(Check, TimeOutMovesToTheNextEndpoint) {
  // The slow answer comes after 3000 ms, ten times the limit set below, and offers 31.40.0, so the
  // version in the result tells which endpoint it came from.
  server().set_routes({{"/slow.json", {{"status", 200}, {"body", flat("31.40.0").dump()}, {"delayMs", 3000}}},
                       {"/m.json", json_route(flat("31.37.0"))}});
  auto c = client({server().url("/slow.json"), server().url("/m.json")});
  // The limit applies to each request, not to the check as a whole: the second endpoint still gets
  // its turn after the first has used up its 300 ms.
  c.set_timeout(std::chrono::milliseconds(300));
  auto result = c.check();
  ASSERT_TRUE(result && result->has_value()) << (result ? "" : result.error().message);
  EXPECT_EQ((*result)->version, "31.37.0");
  EXPECT_FALSE((*result)->transfer.timeout);  // the download's own time-out starts unset
  // The time-out is logged even though the check succeeds, so the skipped endpoint leaves a trace.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.starts_with("error: failed to check for updates: ");
  }));
}

TEST_F(Check, UnparsableEndpointAfterSubstitutionFailsAtOnce) {
  server().set_routes({{"/m.json", json_route(flat("31.37.0"))}});
  // The second endpoint has no variable and would answer. That the server sees no request shows
  // that a bad URL ends the check, unlike a time-out, which moves on.
  auto c = client({server().url("/{{target}}.json"), server().url("/m.json")});
  c.set_custom_target("two words");  // a space in the path: the URL parser refuses it
  auto result = c.check();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ErrorKind::Url);
  EXPECT_TRUE(server().requests().empty());
}

}  // namespace
}  // namespace vellomira::updater
