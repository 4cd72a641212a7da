/*
 * Drives a pending update through download, signature check and installation against a local HTTPS
 * server. The suite first builds one payload, a damaged copy and three signatures, and the tests
 * then only read them. A typical test serves a manifest, runs a real check to obtain the pending
 * update, and downloads from whatever route the case sets for the installer. Tests that go on to
 * install swap in a recording platform and a temporary folder, so they can see what would have
 * been opened and what reached the disk. Tables of cases pair a server answer with the result or
 * exact error message expected.
 */
#include <stdexcept>

#include "tests/updater/endpoint_fixture.h"
#include "updater/minisign.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using testing::json_route;
using testing::RecordingPlatform;
using testing::TempDir;

class Download : public testing::EndpointTest {
 protected:
  // The base setup has to run first, since dir() and key() read the folder and key it creates. The
  // payload is 300002 bytes, "MZ" plus 300000 generated ones: the leading "MZ" makes it count as a
  // setup program, and the fixed formula gives the same bytes on each run.
  static void SetUpTestSuite() {
    EndpointTest::SetUpTestSuite();
    payload_ = new std::string("MZ");
    for (int i = 0; i < 300000; ++i) payload_->push_back(static_cast<char>((i * 31 + i / 7) & 0xFF));
    testing::write_file(dir() / "installer.exe", *payload_);
    // Flips one bit at index 300002 / 3 = 100000, well past the leading bytes, so the copy keeps
    // its length and its kind and only the signature check can tell it from the original.
    std::string flipped = *payload_;
    flipped[flipped.size() / 3] ^= 0x10;
    testing::write_file(dir() / "flipped.exe", flipped);
    prehashed_ = new std::string(testing::base64(key().sign(dir() / "installer.exe")));
    legacy_ = new std::string(testing::base64(key().sign(dir() / "installer.exe", true)));
    // The second key lives only in this function; what the tests need from it is a well-formed
    // signature over the right file that the client's configured public key does not match.
    testing::MinisignKey other(dir() / "other");
    by_other_key_ = new std::string(testing::base64(other.sign(dir() / "installer.exe")));
  }
  // The strings go first and the base fixture last, the reverse of setup.
  static void TearDownTestSuite() {
    delete payload_;
    delete prehashed_;
    delete legacy_;
    delete by_other_key_;
    EndpointTest::TearDownTestSuite();
  }

  // A pending update from a real check, offering `path` on the test server with `signature`.
  PendingUpdate offer(const json& installer_route, const std::string& signature) {
    // The version must be newer than the 31.36.0 the fixture's client runs as by default, or the
    // check would offer no update.
    json manifest = {{"version", "31.37.0"}, {"url", server().url("/installer")}, {"signature", signature}};
    server().set_routes({{"/m.json", json_route(manifest)}, {"/installer", installer_route}});
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // only in void functions.
    auto result = client({server().url("/m.json")}).check();
    EXPECT_TRUE(result && result->has_value());
    return std::move(**result);
  }

  // With chunks at 0 the answer carries a Content-Length; a positive number sends the file in
  // chunked encoding, without one.
  static json file_route(const std::string& name, int chunks = 0) {
    return {{"status", 200}, {"bodyFile", (dir() / name).string()}, {"chunks", chunks}};
  }

  // Records what the two callbacks report. Both lambdas capture this, so the object must stay in
  // place and outlive the download they are passed to.
  struct Progress {
    std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>> chunks;
    int finished = 0;
    bool chunk_after_finish = false;
    // A chunk that arrives once the finished count is above zero sets the flag, which exposes a
    // wrong order that the totals alone would not show.
    ChunkCallback on_chunk() {
      return [this](std::size_t n, std::optional<std::uint64_t> total) {
        if (finished) chunk_after_finish = true;
        chunks.emplace_back(n, total);
      };
    }
    FinishedCallback on_finished() { return [this] { ++finished; }; }
    std::size_t received() const {
      std::size_t sum = 0;
      for (const auto& c : chunks) sum += c.first;
      return sum;
    }
  };

  static std::string* payload_;
  static std::string* prehashed_;
  static std::string* legacy_;
  static std::string* by_other_key_;
};
std::string* Download::payload_;
std::string* Download::prehashed_;
std::string* Download::legacy_;
std::string* Download::by_other_key_;

TEST_F(Download, ReportsProgressWithAndWithoutContentLength) {
  struct Case { std::string name; int chunks; std::optional<std::uint64_t> total; };
  // The same file is served both ways: the first case expects a total of 300002 with each chunk,
  // the second expects no total at all.
  const Case cases[] = {{"Content-Length", 0, payload_->size()}, {"chunked, no Content-Length", 7, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingUpdate update = offer(file_route("installer.exe", c.chunks), *prehashed_);
    Progress progress;
    auto bytes = update.download(progress.on_chunk(), progress.on_finished());
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *payload_);
    ASSERT_FALSE(progress.chunks.empty());
    EXPECT_EQ(progress.received(), payload_->size());
    // The total is the size of the whole body, repeated with each chunk, not the size of that
    // chunk or of what remains.
    for (const auto& chunk : progress.chunks) EXPECT_EQ(chunk.second, c.total);
    EXPECT_EQ(progress.finished, 1);
    EXPECT_FALSE(progress.chunk_after_finish);

    const auto requests = server().requests();
    // Request 0 is the manifest and request 1 the installer. The count is two in the second round
    // as well, so the server's log has to start afresh for each offer.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["url"], "/installer");
    EXPECT_EQ(requests[1]["headers"]["accept"], "application/octet-stream");
    EXPECT_EQ(requests[1]["headers"]["user-agent"], "vellomira-updater/1.0.0");
  }
}

// The status and the length come from the answer at the end of a redirect, not from the
// redirect itself (whose own small body has a Content-Length too).
TEST_F(Download, AfterARedirectTheFinalAnswerCounts) {
  // Built by hand instead of through offer(), whose manifest points straight at /installer; here
  // the address must lead to the redirect.
  json manifest = {{"version", "31.37.0"}, {"url", server().url("/moved")}, {"signature", *prehashed_}};
  server().set_routes({{"/m.json", json_route(manifest)},
                       {"/moved", {{"status", 302}, {"headers", {{"Location", "/installer"}}}, {"body", "moved"}}},
                       {"/installer", file_route("installer.exe")}});
  auto result = client({server().url("/m.json")}).check();
  ASSERT_TRUE(result && result->has_value());
  PendingUpdate update = std::move(**result);
  Progress progress;
  auto bytes = update.download(progress.on_chunk(), progress.on_finished());
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *payload_);
  ASSERT_FALSE(progress.chunks.empty());
  // Had the length been taken from the redirect, the total would be 5, the size of "moved",
  // instead of 300002.
  for (const auto& chunk : progress.chunks) EXPECT_EQ(chunk.second, payload_->size());
  EXPECT_EQ(progress.finished, 1);
}

// A hostile server cannot make the reader reserve or keep more than the limit, and a
// progress callback that throws ends the download with an error, not the process.
TEST_F(Download, HostileAnswersEndTheDownloadWithAnError) {
  struct Case { std::string name; json route; bool throwing_progress; std::string message; };
  // The first length fits in 64 bits and must fail the comparison with the limit. The second, 23
  // digits long, does not fit and must be refused the same way rather than wrap or pass as
  // unknown. The third is one byte over, which pins the boundary. Each of the three sends just two
  // real bytes, so the refusal has to come from the declared length.
  const Case cases[] = {
      {"2^62 bytes declared", {{"status", 200}, {"body", "MZ"}, {"declaredLength", "4611686018427387904"}}, false,
       kBodyTooLargeMessage},
      {"more than 64 bits declared", {{"status", 200}, {"body", "MZ"}, {"declaredLength", "99999999999999999999999"}},
       false, kBodyTooLargeMessage},
      {"just over the limit declared", {{"status", 200}, {"body", "MZ"}, {"declaredLength", std::to_string(kMaxBodyBytes + 1)}},
       false, kBodyTooLargeMessage},
      {"a progress callback throws", file_route("installer.exe", 3), true, "Download failed: progress refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingUpdate update = offer(c.route, *prehashed_);
    // The text of the exception ends up behind "Download failed: " in the error's message, as the
    // last case expects.
    ChunkCallback on_chunk = [&](std::size_t, std::optional<std::uint64_t>) {
      if (c.throwing_progress) throw std::runtime_error("progress refused");
    };
    // A null finished callback is a permitted argument, meaning nobody is told about the end.
    auto bytes = update.download(on_chunk, nullptr);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().message, c.message);
  }
}

TEST_F(Download, NonSuccessStatusFailsWithTheStatusText) {
  struct Case { int status; std::string reason; std::string message; };
  // The 302 has no Location header, so there is nothing to follow and it is reported like other
  // failed statuses. The backquotes are part of the message.
  const Case cases[] = {{404, "", "`Download request failed with status: 404 Not Found`"},
                        {500, "", "`Download request failed with status: 500 Internal Server Error`"},
                        {302, "", "`Download request failed with status: 302 Found`"},
                        // A known code keeps its standard text; an unknown one takes the server's.
                        {404, "Gone Fishing", "`Download request failed with status: 404 Not Found`"},
                        {599, "Gone Fishing", "`Download request failed with status: 599 Gone Fishing`"}};
  for (const auto& c : cases) {
    nlohmann::json route = {{"status", c.status}, {"body", "nope"}};
    if (!c.reason.empty()) route["reason"] = c.reason;
    PendingUpdate update = offer(route, *prehashed_);
    Progress progress;
    auto bytes = update.download(progress.on_chunk(), progress.on_finished());
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().kind, ErrorKind::DownloadStatus);
    EXPECT_EQ(bytes.error().message, c.message);
    // The route does send a body, "nope", but the body of a failed answer must not count as
    // progress, nor may the finished callback run.
    EXPECT_TRUE(progress.chunks.empty());
    EXPECT_EQ(progress.finished, 0);
  }
}

TEST_F(Download, VerifiesBeforeAnythingIsWritten) {
  // The manifest carries the whole signature file in base64, and inside that text the second line
  // is base64 again. Both layers must be undone to reach the raw bytes, and both put back
  // afterwards.
  const std::string sig_text = *decode_base64(*prehashed_);
  // One bit of the Ed25519 signature bytes on the signature file's second line.
  const std::size_t line_start = sig_text.find('\n') + 1, line_end = sig_text.find('\n', line_start);
  std::string raw = *decode_base64(sig_text.substr(line_start, line_end - line_start));
  // The decoded line holds 2 bytes of algorithm, 8 of key id and 64 of signature, so index 40
  // falls in the signature part (10 to 73). The key id stays intact, which is why this case
  // expects kVerificationFailed and not kDifferentKey.
  raw[40] ^= 0x01;
  const std::string flipped_sig = sig_text.substr(0, line_start) + testing::base64(raw) + sig_text.substr(line_end);
  struct Case { std::string name; std::string file; std::string signature; std::optional<std::string> failure; };
  const std::vector<Case> cases = {
      {"pre-hashed signature", "installer.exe", *prehashed_, std::nullopt},
      {"legacy signature", "installer.exe", *legacy_, std::nullopt},
      {"signature by another key", "installer.exe", *by_other_key_, kDifferentKey},
      {"flipped bit in the installer", "flipped.exe", *prehashed_, kVerificationFailed},
      {"flipped bit in the signature", "installer.exe", testing::base64(flipped_sig), kVerificationFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    auto platform = std::make_shared<RecordingPlatform>(temp.path());
    PendingUpdate update = offer(file_route(c.file), c.signature);
    // Replaced after the check and before installing, so that opening the installer and exiting
    // are recorded instead of carried out.
    update.platform = platform;
    auto result = update.download_and_install(nullptr, nullptr);
    if (!c.failure) {
      ASSERT_TRUE(result) << result.error().message;
      ASSERT_TRUE(platform->opened_program);
      EXPECT_EQ(testing::read_file(*platform->opened_program), *payload_);
      EXPECT_EQ(platform->opened_program->filename(), "Vellomira-31.37.0-installer.exe");
      // The arguments come from the fixture's command line without its first element, the program
      // path. The one containing a space is quoted, so it reaches the new process as a single
      // argument.
      EXPECT_EQ(platform->opened_parameters, "/P /R /UPDATE /ARGS --page \"lesson 3\"");
      EXPECT_EQ(platform->events, (std::vector<std::string>{"open", "exit"}));
      EXPECT_EQ(platform->exit_status, 0);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, *c.failure);
      EXPECT_TRUE(platform->events.empty());
      // An empty folder shows that the check comes before the write; a file written first and then
      // rejected would be found here.
      EXPECT_TRUE(fs::is_empty(temp.path()));
    }
  }
}

TEST_F(Download, SignedZipIsDownloadedCheckedAndExtracted) {
  struct Case { std::string name; std::vector<std::pair<std::string, std::string>> entries; std::optional<std::string> failure; };
  const std::vector<Case> cases = {
      {"zip holding an installer", {{"notes.txt", "n"}, {"Vellomira-setup.exe", *payload_}}, std::nullopt},
      {"zip without an installer", {{"notes.txt", "n"}}, "binary for the current target not found in the archive"},
      {"zip entry escaping the folder", {{"../../Vellomira-setup.exe", *payload_}},
       "the archive entry `../../Vellomira-setup.exe` would be written outside the extraction folder"},
  };
  // Each archive is signed as it is, the bad ones included, so the signature check passes and the
  // failure must come from handling the archive.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string file = "update" + std::to_string(i) + ".zip";
    testing::write_file(dir() / file, testing::make_zip(c.entries));
    const std::string signature = testing::base64(key().sign(dir() / file));
    TempDir outer;
    // Two levels deep on purpose. Extraction happens in a folder below temp, so
    // "../../Vellomira-setup.exe" would land in "a", still inside outer, where the scan at the end
    // of the loop can find it.
    const fs::path temp = outer.path() / "a" / "temp";
    fs::create_directories(temp);
    auto platform = std::make_shared<RecordingPlatform>(temp);
    PendingUpdate update = offer(file_route(file), signature);
    update.platform = platform;
    auto result = update.download_and_install(nullptr, nullptr);
    if (!c.failure) {
      ASSERT_TRUE(result) << result.error().message;
      ASSERT_TRUE(platform->opened_program);
      EXPECT_EQ(platform->opened_program->filename(), "Vellomira-setup.exe");
      // The installer lies directly in an extraction folder, which in turn lies directly in temp.
      EXPECT_EQ(platform->opened_program->parent_path().parent_path(), temp);
      EXPECT_EQ(testing::read_file(*platform->opened_program), *payload_);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, *c.failure);
      EXPECT_TRUE(platform->events.empty());
    }
    // Nothing is written outside the temporary folder.
    for (auto& e : fs::recursive_directory_iterator(outer.path())) {
      const fs::path rel = fs::relative(e.path(), outer.path());
      EXPECT_TRUE(rel == "a" || rel.string().starts_with("a/temp")) << rel;
    }
  }
}

TEST_F(Download, TransportFailurePassesTheClientMessage) {
  PendingUpdate update = offer(file_route("installer.exe"), *prehashed_);
  // The check has already succeeded, so only the download meets the port where nobody listens.
  update.download_url = "https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/installer";
  Progress progress;
  auto bytes = update.download(progress.on_chunk(), progress.on_finished());
  ASSERT_FALSE(bytes);
  // A connection that fails has its own kind, apart from DownloadStatus, which needs an answer
  // from the server.
  EXPECT_EQ(bytes.error().kind, ErrorKind::Http);
  EXPECT_NE(bytes.error().message.find("127.0.0.1"), std::string::npos) << bytes.error().message;
  EXPECT_EQ(progress.finished, 0);
}

}  // namespace
}  // namespace vellomira::updater
