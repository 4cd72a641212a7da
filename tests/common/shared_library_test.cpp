// Libraries opened on first use: a missing library or symbol is an error value naming it,
// never a crash; a table is made once and shared.
#include "common/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vellomira {
namespace {

// The pointers start null, so a test can tell a symbol that was bound from one that was not.
struct MathTable {
  double (*cos)(double) = nullptr;
  double (*sqrt)(double) = nullptr;
};

TEST(SharedLibraryTest, OpensALibraryAndFindsItsSymbols) {
  auto math = SharedLibrary::open("libm.so.6");
  ASSERT_TRUE(math) << math.error().message;
  MathTable table;
  EXPECT_TRUE(math->bind(table.cos, "cos"));
  // A fatal check, because the next line calls through the pointer and a null one would crash the
  // test program.
  ASSERT_NE(table.cos, nullptr);
  EXPECT_DOUBLE_EQ(table.cos(0.0), 1.0);
  EXPECT_TRUE(math->first_error().empty());
}

TEST(SharedLibraryTest, AMissingLibraryOrSymbolIsAnErrorNamingIt) {
  auto missing = SharedLibrary::open("libvellomira-no-such-library.so.9");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("cannot load libvellomira-no-such-library.so.9"), std::string::npos);

  auto math = SharedLibrary::open("libm.so.6");
  ASSERT_TRUE(math);
  MathTable table;
  EXPECT_FALSE(math->bind(table.sqrt, "vellomira_no_such_symbol"));
  EXPECT_EQ(table.sqrt, nullptr);
  EXPECT_EQ(math->first_error(), "libm.so.6 has no vellomira_no_such_symbol");
  // Later misses keep the first one's message.
  EXPECT_FALSE(math->bind(table.sqrt, "vellomira_other_symbol"));
  EXPECT_EQ(math->first_error(), "libm.so.6 has no vellomira_no_such_symbol");
}

TEST(SharedLibraryTest, ATableIsMadeOnceAndItsFailureKept) {
  int binds = 0;
  // The && stops at the first failed bind, so the function returns true only when both pointers
  // are set; the counter shows how often the table is filled.
  auto bind_all = [&binds](SharedLibrary& lib, MathTable& table) {
    ++binds;
    return lib.bind(table.cos, "cos") && lib.bind(table.sqrt, "sqrt");
  };
  const auto& first = shared_library_table<MathTable>("libm.so.6", bind_all);
  const auto& again = shared_library_table<MathTable>("libm.so.6", bind_all);
  ASSERT_TRUE(first);
  // MathTable defines no ==, so this compares the handles held in the two results: both calls must
  // give the same table, not two equal ones.
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(binds, 1);
  EXPECT_DOUBLE_EQ((*first)->sqrt(9.0), 3.0);

  // A table type of its own makes this a separate instantiation of shared_library_table, apart
  // from the MathTable one opened from the same library.
  struct Absent {
    void (*entry)() = nullptr;
  };
  auto bind_absent = [](SharedLibrary& lib, Absent& table) { return lib.bind(table.entry, "vellomira_absent_entry"); };
  const auto& absent = shared_library_table<Absent>("libm.so.6", bind_absent);
  ASSERT_FALSE(absent);
  // The binder returns only false, so the message has to come from the miss that bind recorded in
  // the library.
  EXPECT_EQ(absent.error().message, "libm.so.6 has no vellomira_absent_entry");
}

}  // namespace
}  // namespace vellomira
