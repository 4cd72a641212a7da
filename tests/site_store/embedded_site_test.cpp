// The table compiled into the executable against the built site folder it
// was made from (VELLOMIRA_TEST_SITE_DIR).
#include "site_store/embedded_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "site_store/resolve_site_path.h"

namespace vellomira::site_store {
namespace {

namespace fs = std::filesystem;

// Walks the folder recursively and returns key to bytes in the form the store uses: a leading
// slash, then the path relative to the root. For example, root/static/a.js becomes "/static/a.js".
std::map<std::string, std::string> built_site_files() {
  const fs::path root = VELLOMIRA_TEST_SITE_DIR;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode prevents newline translation, which on some platforms would alter the bytes and
    // break the exact comparison.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string key(1, '/');
    // generic_string writes forward slashes on every platform, as the store's keys need.
    key += fs::relative(entry.path(), root).generic_string();
    files[key] = bytes.str();
  }
  return files;
}

TEST(EmbeddedSite, EveryFileOfTheBuiltSiteDecodesToExactlyItsBytes) {
  const AssetStore& store = embedded_asset_store();
  const auto files = built_site_files();
  // Without this check an empty folder would let the loop below pass without comparing anything.
  ASSERT_FALSE(files.empty());
  ASSERT_TRUE(files.count("/index.html"));
  for (const auto& [key, bytes] : files) {
    std::optional<std::string> got = store.get(key);
    ASSERT_TRUE(got.has_value()) << key;
    // Compared inside EXPECT_TRUE so that a failure prints the key and not two whole files, which
    // may be binary.
    EXPECT_TRUE(*got == bytes) << key << " differs from the built site";
  }
  // Nothing more than the files: every key is one of them.
  const auto keys = store.keys();
  // Equal counts together with the membership check below rule out both extra keys and repeated
  // ones.
  EXPECT_EQ(keys.size(), files.size());
  for (std::string_view key : keys) EXPECT_TRUE(files.count(std::string(key))) << key;
}

// Sharing is judged by address, not by content: two entries share a stream when their views start
// at the same pointer. The map remembers the first pointer seen for each decoded content.
TEST(EmbeddedSite, ByteIdenticalFilesShareOneStoredStream) {
  const AssetStore& store = embedded_asset_store();
  std::map<std::string, const char*> stream_of_content;
  for (const AssetEntry& entry : store.table().entries()) {
    const std::string bytes = store.get(entry.key).value();
    // emplace leaves an existing element alone, so on a repeat `it` refers to the entry seen first
    // and `fresh` is false.
    auto [it, fresh] = stream_of_content.emplace(bytes, entry.stream.data());
    if (!fresh) {
      EXPECT_EQ(it->second, entry.stream.data()) << entry.key << " has a stream of its own";
    }
  }
  // And distinct contents never share one.
  std::set<const char*> distinct;
  // The map has one pointer per distinct content. If two contents pointed at one stream, the set
  // would collapse them and come out smaller than the map.
  for (const auto& [bytes, stream] : stream_of_content) distinct.insert(stream);
  EXPECT_EQ(distinct.size(), stream_of_content.size());
}

// The validators come from the build: equal files share one, different files never do.
TEST(EmbeddedSite, EveryEntryHasAStrongETagOfItsBytes) {
  const AssetStore& store = embedded_asset_store();
  std::map<std::string, std::string> content_of_etag;
  for (const AssetEntry& entry : store.table().entries()) {
    // 34 is the two quotes plus at least 32 characters between them.
    ASSERT_GE(entry.etag.size(), 34u) << entry.key;
    EXPECT_TRUE(entry.etag.starts_with('"') && entry.etag.ends_with('"')) << entry.key;
    EXPECT_EQ(store.etag(entry.key), entry.etag) << entry.key;
    const std::string bytes = store.get(entry.key).value();
    // First direction: a tag seen before must belong to the same bytes.
    auto [it, fresh] = content_of_etag.emplace(std::string(entry.etag), bytes);
    if (!fresh) {
      EXPECT_TRUE(it->second == bytes) << entry.key << " shares its ETag with different bytes";
    }
  }
  // Second direction: had equal bytes received two tags, they would fill two map elements but only
  // one set element, and the sizes would differ.
  std::set<std::string> contents;
  for (const auto& [etag, bytes] : content_of_etag) contents.insert(bytes);
  EXPECT_EQ(contents.size(), content_of_etag.size()) << "equal files with different ETags";
  EXPECT_EQ(store.etag("/no/such/file"), std::nullopt);
}

TEST(EmbeddedSite, EveryStreamDeclaresA22BitWindow) {
  for (const AssetEntry& entry : embedded_asset_store().table().entries()) {
    ASSERT_FALSE(entry.stream.empty()) << entry.key;
    // WBITS, least significant bits first: 1, then 5 (22 = 17 + 5) in three bits.
    EXPECT_EQ(static_cast<unsigned char>(entry.stream[0]) & 0x0F, 0x0B) << entry.key;
  }
}

// The types the book's files must be served with, by file suffix.
TEST(EmbeddedSite, EveryFileIsServedWithTheTypeOfItsKind) {
  // Expectations for the full resolver, where sniffing comes before the suffix. That is why eot,
  // which has no recognised signature or suffix, is listed as text/html.
  const std::map<std::string, std::string> expected{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"woff", "application/font-woff"},
      {"woff2", "application/font-woff"},
      {"ttf", "application/font-sfnt"},
      {"otf", "application/font-sfnt"},
      {"eot", "text/html"},
      {"pf_meta", "application/gzip"},
      {"pf_index", "application/gzip"},
      {"pf_fragment", "application/gzip"},
      {"pagefind", "application/gzip"},
  };
  size_t checked = 0;
  for (std::string_view key : embedded_asset_store().keys()) {
    const auto dot = key.rfind('.');
    if (dot == std::string_view::npos) continue;
    const auto type = expected.find(std::string(key.substr(dot + 1)));
    // Keys whose suffix is not listed are skipped, not failed, so a new kind of file needs a row
    // here before its type is checked.
    if (type == expected.end()) continue;
    Result<ResolvedAsset> asset = resolve_site_path(embedded_asset_store(), key);
    ASSERT_TRUE(asset.ok()) << key;
    EXPECT_EQ(asset->content_type, type->second) << key;
    ++checked;
  }
  // Guards against a pass in which the skips above left nothing to check.
  EXPECT_GT(checked, 0u);
}

TEST(EmbeddedSite, BareRootServesTheHomePage) {
  const auto files = built_site_files();
  Result<ResolvedAsset> home = resolve_site_path(embedded_asset_store(), "/");
  ASSERT_TRUE(home.ok()) << home.error().message;
  EXPECT_EQ(home->bytes, files.at("/index.html"));
  EXPECT_EQ(home->content_type, "text/html");
}

}  // namespace
}  // namespace vellomira::site_store
