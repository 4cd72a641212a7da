/*
 * Holds one process-wide set of overrides behind a mutex. Readers get copies, so what they hold
 * stays unchanged when another thread replaces the set, and set_test_overrides returns the old set
 * for later restoring.
 */
#include "updater/test_overrides.h"

#include <mutex>
#include <utility>

namespace vellomira::updater {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

TestOverrides& current() {
  static TestOverrides overrides;
  return overrides;
}

}  // namespace

TransferLimits transfer_limits() {
  std::lock_guard guard(lock());
  return current().transfer_limits.value_or(TransferLimits{});
}

TestOverrides test_overrides() {
  std::lock_guard guard(lock());
  return current();
}

TestOverrides set_test_overrides(TestOverrides overrides) {
  std::lock_guard guard(lock());
  return std::exchange(current(), std::move(overrides));
}

}  // namespace vellomira::updater
