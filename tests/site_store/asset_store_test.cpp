/*
 * Checks that the store returns the original bytes for a known key and nothing for an unknown key
 * or a damaged stream. The stores are built in memory, either from plain files or from ready-made
 * streams, which lets a test put in broken ones. Further tests read one store from several threads
 * and look at the keys and the raw streams.
 */
#include "site_store/asset_store.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/site_store/fixture_store.h"

namespace vellomira::site_store {
namespace {

using namespace testing;

// The fixed seed gives the same bytes in every run, so a failure can be repeated.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen());
  return out;
}

TEST(AssetStore, GetDecodesFilesOfEverySize) {
  // Sizes around the 4096-byte windows, and outputs many times the stream's length.
  const std::map<std::string, std::string> files{
      {"/empty.txt", ""},
      {"/one.txt", "x"},
      {"/window.bin", random_bytes(4096, 1)},
      {"/window_plus_one.bin", random_bytes(4097, 2)},
      {"/incompressible.bin", random_bytes(300000, 3)},
      {"/repetitive.txt", std::string(2'000'000, 'a')},
      {"/chinese.html", [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "\xE6\xB1\x89\xE5\xAD\x97 ";
         return s;
       }()},
  };
  const AssetStore store = store_of_files(files);
  for (const auto& [key, bytes] : files) {
    std::optional<std::string> got = store.get(key);
    // Presence is checked apart from content, because an empty file must be found and yield an
    // empty string, not count as a miss.
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_EQ(*got, bytes) << key;
  }
}

TEST(AssetStore, LookupIsExactAndCaseSensitive) {
  const AssetStore store = store_of_files({{"/static/a.js", "a"}});
  EXPECT_EQ(store.get("/static/a.js"), "a");
  // These misses differ from the stored key by case, a missing first slash, or a few characters at
  // the end.
  for (const char* miss : {"/static/A.js", "/Static/a.js", "static/a.js", "/static/a.js/", "/static/a", "/static/a.j",
                           "/static/a.jss", ""}) {
    EXPECT_FALSE(store.get(miss).has_value()) << miss;
  }
}

TEST(AssetStore, StreamsThatDoNotDecodeAreMisses) {
  const std::string good = compress(random_bytes(10000, 4));
  const AssetStore store = store_of_streams({
      {"/garbage", "this is not brotli at all"},
      {"/empty_stream", ""},
      {"/truncated", good.substr(0, good.size() / 2)},
      {"/trailing_bytes", good + "xyz"},
      {"/bad_window_bits", std::string(1, '\x11').append(good, 1)},
      {"/good", good},
  });
  for (const char* key : {"/garbage", "/empty_stream", "/truncated", "/trailing_bytes", "/bad_window_bits"}) {
    EXPECT_FALSE(store.get(key).has_value()) << key;
  }
  // The undamaged stream shows that the misses above come from the damage and not from the way the
  // store was built.
  EXPECT_TRUE(store.get("/good").has_value());
}

TEST(AssetStore, ConcurrentReadersEachGetTheWholeFile) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 8; ++i) files["/f" + std::to_string(i)] = random_bytes(20000 + 5000 * i, 10 + i) + std::string(40000, 'z');
  const AssetStore store = store_of_files(files);
  std::vector<std::thread> readers;
  // Each thread adds to its own slot, so the counters need no lock and the store is the one thing
  // the threads read in common. They are compared after all threads have been joined.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        for (const auto& [key, bytes] : files) mismatches[t] += store.get(key) != bytes;
      }
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(AssetStore, ListsEveryKeyAndItsStream) {
  const AssetStore store = store_of_files({{"/a", "1"}, {"/b/c", "2"}});
  auto keys = store.keys();
  // Sorting makes the comparison independent of the order in which keys() lists them.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string_view>{"/a", "/b/c"}));
  ASSERT_TRUE(store.stream("/b/c").has_value());
  // stream() hands out the bytes still compressed, unlike get().
  EXPECT_EQ(decompress_brotli(*store.stream("/b/c")), "2");
  EXPECT_FALSE(store.stream("/c").has_value());
}

}  // namespace
}  // namespace vellomira::site_store
