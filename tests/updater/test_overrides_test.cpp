/*
 * Checks with two nested scopes that ScopedTestOverrides puts its set in force while it lives and
 * brings back the previous one when it ends.
 */
#include "updater/test_overrides.h"

#include <gtest/gtest.h>

namespace vellomira::updater {
namespace {

TEST(TestOverrides, ScopesNestAndRestoreWhatWasInForce) {
  EXPECT_FALSE(test_overrides().trust_anchors);
  EXPECT_FALSE(test_overrides().updater_section_json);
  {
    ScopedTestOverrides outer({.trust_anchors = "outer.pem", .updater_section_json = R"({"endpoints":[]})"});
    EXPECT_EQ(test_overrides().trust_anchors, std::filesystem::path("outer.pem"));
    {
      ScopedTestOverrides inner({.trust_anchors = "inner.pem"});
      EXPECT_EQ(test_overrides().trust_anchors, std::filesystem::path("inner.pem"));
      EXPECT_FALSE(test_overrides().updater_section_json);  // a scope replaces the whole set
    }
    // The end of the inner scope brings back both outer values, including the section JSON that
    // the inner set had left empty.
    EXPECT_EQ(test_overrides().trust_anchors, std::filesystem::path("outer.pem"));
    EXPECT_EQ(test_overrides().updater_section_json, R"({"endpoints":[]})");
  }
  EXPECT_FALSE(test_overrides().trust_anchors);
  EXPECT_FALSE(test_overrides().updater_section_json);
}

}  // namespace
}  // namespace vellomira::updater
