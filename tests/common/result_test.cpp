/*
 * Pins down how Result behaves for a value, an error and void, with the default Error and with a
 * custom error type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/result.h"

namespace vellomira {
namespace {

// Unrelated to Error, so its use shows that Result takes a plain struct as its error type.
struct CodedError {
  int code;
  std::string message;
};

TEST(Result, HoldsAValueOrAnError) {
  Result<std::string> value(std::string("text"));
  ASSERT_TRUE(value);
  EXPECT_TRUE(value.ok());
  EXPECT_TRUE(value.has_value());
  EXPECT_EQ(*value, "text");
  EXPECT_EQ(value->size(), 4u);

  Result<std::string> failed(Error{"went wrong"});
  EXPECT_FALSE(failed);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), Error{"went wrong"});
  // The cast to void marks the value as deliberately unused; only the throw matters.
  EXPECT_THROW((void)failed.value(), std::bad_variant_access);
}

TEST(Result, CarriesAnyErrorTypeAndMovesItsValueOut) {
  Result<std::unique_ptr<int>, CodedError> owned(std::make_unique<int>(7));
  // A unique_ptr cannot be copied, so this compiles only if value() on an rvalue gives the pointer
  // up by move.
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);

  Result<int, CodedError> failed(CodedError{404, "not found"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, 404);
  EXPECT_EQ(failed.error().message, "not found");
}

TEST(Result, VoidMeansSuccessUnlessAnErrorIsGiven) {
  Result<void> done;
  EXPECT_TRUE(done);
  EXPECT_TRUE(done.ok());
  Result<void, CodedError> failed(CodedError{1, "disk full"});
  EXPECT_FALSE(failed);
  EXPECT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "disk full");
}

}  // namespace
}  // namespace vellomira
