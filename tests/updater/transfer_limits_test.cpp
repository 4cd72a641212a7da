// What an update server cannot do to the reader: keep a check or a download open for ever
// (it answers and then drips, streams for ever, or never answers), send the installer over
// plain http or redirect it there, or send a manifest of any size. Each transfer settles with
// a message that names the cause, within limits that the tests shorten to seconds; a
// cancelled download closes its connection.
#include <future>
#include <thread>

#include "tests/updater/endpoint_fixture.h"

namespace vellomira::updater {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::json_route;

// Far beyond every limit below: reaching it means a transfer did not settle.
constexpr auto kSettleBound = 40s;

TransferLimits fast_limits() {
  TransferLimits limits;
  limits.connect = 10s;
  limits.low_speed_bytes = 1024;
  limits.low_speed_window = 2s;
  limits.check_deadline = 30s;
  limits.download_deadline = 30s;
  return limits;
}

// A floor no stream below falls under, so that only the deadline can end it.
TransferLimits deadline_only(std::chrono::milliseconds deadline) {
  TransferLimits limits = fast_limits();
  limits.low_speed_bytes = 1;
  limits.low_speed_window = 30s;
  limits.check_deadline = deadline;
  limits.download_deadline = deadline;
  return limits;
}

class TransferLimitsTest : public testing::EndpointTest {
 protected:
  void use_limits(const TransferLimits& limits) {
    scoped_.reset();
    scoped_.emplace(TestOverrides{.trust_anchors = ca(), .transfer_limits = limits});
  }
  void TearDown() override { scoped_.reset(); }

  // A pending update from a real check, whose installer is `url`.
  PendingUpdate offer(const std::string& url, json routes = json::object()) {
    routes["/m.json"] = json_route({{"version", "31.37.0"}, {"url", url}, {"signature", "c2ln"}});
    server().set_routes(routes);
    auto found = client({server().url("/m.json")}).check();
    EXPECT_TRUE(found && found->has_value()) << (found ? "no update" : found.error().message);
    return std::move(**found);
  }

  // The outcome of a download that must settle within kSettleBound.
  static Expected<Bytes> settle(const PendingUpdate& update) {
    auto promise = std::make_shared<std::promise<Expected<Bytes>>>();
    auto outcome = promise->get_future();
    update.download_async(nullptr, nullptr, [promise](Expected<Bytes> bytes) { promise->set_value(std::move(bytes)); });
    if (outcome.wait_for(kSettleBound) != std::future_status::ready) {
      ADD_FAILURE() << "the download did not settle";
      return make_error(ErrorKind::Http, "not settled");
    }
    return outcome.get();
  }
  Expected<std::optional<PendingUpdate>> settle_check(const std::vector<std::string>& endpoints) {
    auto promise = std::make_shared<std::promise<Expected<std::optional<PendingUpdate>>>>();
    auto outcome = promise->get_future();
    client(endpoints).check_async([promise](auto found) { promise->set_value(std::move(found)); });
    if (outcome.wait_for(kSettleBound) != std::future_status::ready) {
      ADD_FAILURE() << "the check did not settle";
      return make_error(ErrorKind::Http, "not settled");
    }
    return outcome.get();
  }

 private:
  std::optional<ScopedTestOverrides> scoped_;
};

struct StallCase {
  std::string name;
  json route;
  TransferLimits limits;
  std::string message_start;
};

std::vector<StallCase> stall_cases() {
  return {
      {"answers, then one byte every 300 ms", {{"status", 200}, {"drip", {{"bytes", 1}, {"everyMs", 300}}}},
       fast_limits(), "Operation too slow. Less than 1024 bytes/sec transferred the last 2 seconds"},
      {"never answers", {{"status", 200}, {"body", "late"}, {"delayMs", 600000}}, fast_limits(),
       "Operation too slow. Less than 1024 bytes/sec transferred the last 2 seconds"},
      {"streams 40 KB/s for ever", {{"status", 200}, {"drip", {{"bytes", 4096}, {"everyMs", 100}}}},
       deadline_only(3s), "Operation timed out after 3"},
  };
}

TEST_F(TransferLimitsTest, AStallingDownloadSettlesWithItsCause) {
  for (const StallCase& c : stall_cases()) {
    SCOPED_TRACE(c.name);
    use_limits(c.limits);
    PendingUpdate update = offer(server().url("/stall"), {{"/stall", c.route}});
    auto bytes = settle(update);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().kind, ErrorKind::Http);
    EXPECT_TRUE(bytes.error().message.starts_with(c.message_start)) << bytes.error().message;
  }
}

TEST_F(TransferLimitsTest, AStallingManifestSettlesWithItsCause) {
  for (const StallCase& c : stall_cases()) {
    SCOPED_TRACE(c.name);
    use_limits(c.limits);
    server().set_routes({{"/m.json", c.route}});
    auto found = settle_check({server().url("/m.json")});
    ASSERT_FALSE(found);
    EXPECT_TRUE(found.error().message.starts_with(c.message_start)) << found.error().message;
  }
}

TEST_F(TransferLimitsTest, ACancelledDownloadClosesItsConnection) {
  use_limits(deadline_only(30s));
  PendingUpdate update = offer(server().url("/drip"), {{"/drip", {{"status", 200}, {"drip", {{"bytes", 4096}, {"everyMs", 100}}}}}});
  auto cancel = std::make_shared<CancelToken>();
  update.transfer.cancel = cancel;
  auto first_bytes = std::make_shared<std::promise<void>>();
  auto flowing = first_bytes->get_future();
  auto once = std::make_shared<std::once_flag>();
  auto promise = std::make_shared<std::promise<Expected<Bytes>>>();
  auto outcome = promise->get_future();
  update.download_async([first_bytes, once](std::size_t, std::optional<std::uint64_t>) {
                          std::call_once(*once, [&] { first_bytes->set_value(); });
                        },
                        nullptr, [promise](Expected<Bytes> bytes) { promise->set_value(std::move(bytes)); });
  ASSERT_EQ(flowing.wait_for(kSettleBound), std::future_status::ready);
  EXPECT_TRUE(server().closed_early().empty());

  cancel->cancel();
  ASSERT_EQ(outcome.wait_for(kSettleBound), std::future_status::ready) << "the download ran on";
  auto bytes = outcome.get();
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(bytes.error().message, kCancelledMessage);
  // The server sees the connection closed in the middle of its answer.
  for (int i = 0; i < 400 && server().closed_early().empty(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server().closed_early(), std::vector<std::string>{"/drip"});

  // A token cancelled before the download starts ends it at once, too.
  auto again = settle(update);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, kCancelledMessage);
}

TEST_F(TransferLimitsTest, TheInstallerComesOnlyOverHttps) {
  use_limits(fast_limits());
  for (const InsecureInstaller& c : insecure_installers()) {
    SCOPED_TRACE(c.name);
    PendingUpdate update = offer(c.url, c.routes);
    auto bytes = settle(update);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().kind, ErrorKind::InsecureDownload);
    EXPECT_EQ(bytes.error().message, c.message);
  }

  // A manifest request is held to https as well, unless the settings allow an insecure endpoint.
  server().set_routes({{"/m.json", {{"status", 302}, {"headers", {{"Location", plain_http("/m.json")}}}, {"body", ""}}}});
  auto found = settle_check({server().url("/m.json")});
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, kInsecureRedirectMessage);
}

TEST_F(TransferLimitsTest, AManifestIsRefusedOnceItPassesItsBound) {
  use_limits(fast_limits());
  json small = {{"version", "31.37.0"}, {"url", server().url("/i.exe")}, {"signature", "c2ln"}};
  json large_notes = small;
  large_notes["notes"] = std::string(200 * 1024, 'n');
  json too_large = small;
  too_large["notes"] = std::string(kMaxManifestBytes, 'n');
  struct Case {
    std::string name;
    json route;
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"200 KiB of notes", json_route(large_notes), std::nullopt},
      {"a whole manifest over 256 KiB", json_route(too_large), kManifestTooLargeMessage},
      {"a length over 256 KiB declared, the body held back",
       {{"status", 200}, {"body", "{"}, {"declaredLength", std::to_string(kMaxManifestBytes + 1)}}, kManifestTooLargeMessage},
      // Refused while it is read: an answer that never ends settles all the same.
      {"a body without end", {{"status", 200}, {"endless", true}}, kManifestTooLargeMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server().set_routes({{"/m.json", c.route}});
    auto found = settle_check({server().url("/m.json")});
    if (!c.failure) {
      ASSERT_TRUE(found) << found.error().message;
      EXPECT_EQ((*found)->body->size(), 200u * 1024);
      continue;
    }
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, *c.failure);
  }

  // The next endpoint is asked after an oversized answer, as after any failed transfer.
  server().set_routes({{"/big.json", json_route(too_large)}, {"/m.json", json_route(small)}});
  auto fallback = settle_check({server().url("/big.json"), server().url("/m.json")});
  ASSERT_TRUE(fallback && fallback->has_value()) << (fallback ? "no update" : fallback.error().message);
  EXPECT_EQ((*fallback)->version, "31.37.0");
}

}  // namespace
}  // namespace vellomira::updater
