#pragma once
// How long an update request may take and how slow it may get before it is ended, so that
// no server, however it stalls, keeps a check or a download open for ever.

#include <chrono>
#include <cstdint>

namespace vellomira::updater {

struct TransferLimits {
  // Until the connection and its TLS handshake are made.
  std::chrono::milliseconds connect{30'000};
  // A transfer that moves fewer than `low_speed_bytes` a second, averaged over
  // `low_speed_window`, is ended: this catches a server that answers and then drips, and
  // one that never answers at all. A working line, however poor, moves far more.
  std::uint32_t low_speed_bytes = 1024;
  std::chrono::seconds low_speed_window{30};
  // The whole manifest request: a manifest is at most 256 KiB.
  std::chrono::milliseconds check_deadline{60'000};
  // A whole installer download: a 100 MB installer needs about 14 KB/s to arrive in time,
  // and the 512 MiB cap about 75 KB/s.
  std::chrono::milliseconds download_deadline{std::chrono::hours(2)};

  bool operator==(const TransferLimits&) const = default;
};

// The limits in force: the defaults above, or those a test program set through
// test_overrides.h so that its stalling servers are given up on in seconds.
TransferLimits transfer_limits();

}  // namespace vellomira::updater
