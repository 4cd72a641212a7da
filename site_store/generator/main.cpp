// vellomira-asset-table-gen: compiles the built site folder into a blob of
// distinct Brotli streams plus a perfect-hash index of keys into it.
//
//   vellomira-asset-table-gen --site DIR --out DIR --cache DIR --gperf PATH [--jobs N]
//
// Writes OUT/embedded_site.blob and OUT/embedded_site_index.cpp, each only
// when its content changes.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "site_store/generator/compressed_streams.h"
#include "site_store/generator/perfect_hash_index.h"
#include "site_store/generator/site_files.h"

namespace fs = std::filesystem;
using namespace vellomira::site_store::generator;

namespace {

// Drives the build of the embedded site from command line to output files. run reads the site
// folder, reduces it to distinct contents, has them compressed, joins the streams into one blob
// and gives each file an index entry pointing at its stream. gperf then turns the entries into
// source, and blob and index are written last. Any exception derived from std::exception ends in
// main as a message on stderr and exit status 1.
struct Options {
  fs::path site, out, cache, gperf = "gperf";
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

Options parse(int argc, char** argv) {
  Options options;
  std::map<std::string, std::string> values;
  // Arguments are read as name and value pairs. An even argc means a name without its value and is
  // refused below; a repeated name keeps its last value, and an unknown one is ignored.
  for (int i = 1; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
  if (argc % 2 == 0 || !values.count("--site") || !values.count("--out") || !values.count("--cache")) {
    throw std::runtime_error("usage: vellomira-asset-table-gen --site DIR --out DIR --cache DIR [--gperf PATH] [--jobs N]");
  }
  options.site = values["--site"];
  options.out = values["--out"];
  options.cache = values["--cache"];
  if (values.count("--gperf")) options.gperf = values["--gperf"];
  // Zero or a negative number becomes 1; text that does not start with a number makes std::stoi
  // throw.
  if (values.count("--jobs")) options.jobs = std::max(1, std::stoi(values["--jobs"]));
  return options;
}

int run(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<SiteFile> files = read_site_files(options.site);
  if (files.empty()) throw std::runtime_error("the site folder holds no files: " + options.site.string());

  // Byte-identical files share one stream.
  std::vector<std::string_view> contents;
  std::vector<size_t> content_of(files.size());
  // The keys are views into the bytes held by files, which must therefore stay unchanged while
  // seen and contents are in use.
  std::map<std::string_view, size_t> seen;
  size_t site_bytes = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    site_bytes += files[i].bytes.size();
    // The index is stored only for content not met before. Files with contents A, B, A give
    // contents {A, B} and content_of {0, 1, 0}.
    auto [it, fresh] = seen.try_emplace(files[i].bytes, contents.size());
    if (fresh) contents.push_back(files[i].bytes);
    content_of[i] = it->second;
  }

  CompressionStats stats;
  const std::vector<std::string> streams = compress_all(contents, options.cache, options.jobs, stats);

  std::string blob;
  std::vector<size_t> offsets(streams.size());
  for (size_t c = 0; c < streams.size(); ++c) {
    // Taken before appending, so it is where the stream starts: streams of 10 and 7 bytes get
    // offsets 0 and 10.
    offsets[c] = blob.size();
    blob += streams[c];
  }
  std::vector<IndexEntry> entries;
  size_t per_entry_bytes = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // Files with equal bytes get the same offset, length and ETag under different keys. The digest
    // relies on compress_all having started libsodium.
    const size_t c = content_of[i];
    // The validator is a digest of the file's own bytes, so it changes exactly when the
    // file does, whatever the encoder makes of it.
    entries.push_back({files[i].key, offsets[c], streams[c].size(), '"' + content_digest(files[i].bytes) + '"'});
    per_entry_bytes += streams[c].size();
  }

  fs::create_directories(options.out);
  // Runs before either output is written, so a gperf failure leaves the previous blob and index in
  // place as a pair.
  const std::string index = run_gperf(options.gperf, gperf_input(entries), options.out / "embedded_site_index");
  const bool blob_written = write_file_if_changed(options.out / "embedded_site.blob", blob);
  const bool index_written = write_file_if_changed(options.out / "embedded_site_index.cpp", index);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The percentage is guarded because site_bytes is 0 when every file is empty.
  std::printf(
      "asset table: %zu files, %zu bytes of files; %zu distinct streams, %zu bytes stored "
      "(%zu bytes counting each entry's stream); %.1f%% of the site\n",
      files.size(), site_bytes, streams.size(), blob.size(), per_entry_bytes,
      site_bytes ? 100.0 * static_cast<double>(blob.size()) / static_cast<double>(site_bytes) : 0.0);
  std::printf("asset table: %zu streams compressed, %zu from cache, %u threads, %.2f s; blob %s, index %s\n",
              stats.compressed, stats.from_cache, options.jobs, seconds, blob_written ? "written" : "unchanged",
              index_written ? "written" : "unchanged");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellomira-asset-table-gen: %s\n", e.what());
    return 1;
  }
}
