// Serving every embedded file through resolve_site_path (streaming decode in
// 4096-byte windows, HTML check, content type) against a plain one-shot
// BrotliDecoderDecompress of the same streams into exactly sized buffers.
//
//   site_store_bench [--rounds N]      (default 15; prints the median ratio)
#include <brotli/decode.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "site_store/embedded_site.h"
#include "site_store/resolve_site_path.h"

namespace {

using namespace vellomira::site_store;

// CPU time of this thread: the machine is shared, and wall time would count
// whatever else ran meanwhile.
double cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Item {
  std::string key;
  std::string_view stream;
  size_t size;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Keeps the compiler from dropping work whose result is unused.
volatile size_t sink;

double time_handler(const AssetStore& store, const std::vector<Item>& items) {
  const double start = cpu_ms();
  size_t total = 0;
  for (const Item& item : items) {
    vellomira::Result<ResolvedAsset> asset = resolve_site_path(store, item.key);
    total += asset.ok() ? asset->bytes.size() + asset->content_type.size() : 0;
  }
  sink = total;
  return cpu_ms() - start;
}

double time_plain(const std::vector<Item>& items) {
  const double start = cpu_ms();
  size_t total = 0;
  for (const Item& item : items) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[item.size + 1]);
    size_t size = item.size;
    if (BrotliDecoderDecompress(item.stream.size(), reinterpret_cast<const uint8_t*>(item.stream.data()), &size,
                                buffer.get()) == BROTLI_DECODER_RESULT_SUCCESS) {
      total += size + buffer[0];
    }
  }
  sink = total;
  return cpu_ms() - start;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  const AssetStore& store = embedded_asset_store();
  std::vector<Item> items;
  size_t site_bytes = 0, entry_stream_bytes = 0, stored_bytes = 0;
  std::set<const char*> distinct;
  for (const AssetEntry& entry : store.table().entries()) {
    const std::optional<std::string> bytes = store.get(entry.key);
    if (!bytes) {
      std::fprintf(stderr, "site_store_bench: %.*s does not decode\n", static_cast<int>(entry.key.size()),
                   entry.key.data());
      return 1;
    }
    items.push_back({std::string(entry.key), entry.stream, bytes->size()});
    site_bytes += bytes->size();
    entry_stream_bytes += entry.stream.size();
    if (distinct.insert(entry.stream.data()).second) stored_bytes += entry.stream.size();
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

  std::printf("embedded site: %zu files, %zu bytes; %zu distinct streams, %zu bytes stored (%.1f%%), "
              "%zu bytes counting each entry's stream\n",
              items.size(), site_bytes, distinct.size(), stored_bytes,
              site_bytes ? 100.0 * static_cast<double>(stored_bytes) / static_cast<double>(site_bytes) : 0.0,
              entry_stream_bytes);

  time_handler(store, items);  // warm-up
  time_plain(items);
  std::vector<double> handler, plain, ratios;
  for (int round = 0; round < rounds; ++round) {
    // Alternate the order so neither side always runs on a warmer cache.
    double h, p;
    if (round % 2 == 0) {
      h = time_handler(store, items);
      p = time_plain(items);
    } else {
      p = time_plain(items);
      h = time_handler(store, items);
    }
    handler.push_back(h);
    plain.push_back(p);
    ratios.push_back(h / p);
  }
  std::printf("resolve_site_path, every file: median %.2f ms CPU; one-shot BrotliDecoderDecompress: median %.2f ms CPU "
              "(%d rounds)\n",
              median(handler), median(plain), rounds);
  std::printf("ratio (median of per-round ratios): %.3fx (target <= 1.10x)\n", median(ratios));
  return 0;
}
