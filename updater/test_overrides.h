#pragma once
// The one seam through which test programs point the update facility at their own servers.
// Only the unit tests, the fuzzer and vellomira-driven set it; in the shipped reader it stays
// empty and the compiled-in settings and the system's trust store apply.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "updater/transfer_limits.h"

namespace vellomira::updater {

struct TestOverrides {
  // A PEM bundle trusted instead of the system's (a test server's authority); every
  // request's TLS set-up reads it.
  std::optional<std::filesystem::path> trust_anchors = std::nullopt;
  // JSON text replacing the compiled-in `updater` configuration section.
  std::optional<std::string> updater_section_json = std::nullopt;
  // Limits that give up on a stalling server in seconds rather than minutes.
  std::optional<TransferLimits> transfer_limits = std::nullopt;
};

// A copy of the overrides in force.
TestOverrides test_overrides();

// Test programs only. Returns the overrides it replaces. vellomira-driven sets them once
// before any thread starts; a lock keeps later changes safe against the HTTP I/O thread.
TestOverrides set_test_overrides(TestOverrides overrides);

// Overrides for one scope, the previous ones restored at its end, so that test cases
// do not leak into each other.
class ScopedTestOverrides {
 public:
  explicit ScopedTestOverrides(TestOverrides overrides) : previous_(set_test_overrides(std::move(overrides))) {}
  ~ScopedTestOverrides() { set_test_overrides(std::move(previous_)); }
  ScopedTestOverrides(const ScopedTestOverrides&) = delete;
  ScopedTestOverrides& operator=(const ScopedTestOverrides&) = delete;

 private:
  TestOverrides previous_;
};

}  // namespace vellomira::updater
