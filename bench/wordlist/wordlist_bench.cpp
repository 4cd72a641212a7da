// Word list timings with 1,000 entries (two sentences each): exporting the note file and
// the CSV, and one save as the host does it (change, serialise, write durably); and an
// import of a 20,000-row note file as wordlist_import does it (read the file, merge by GUID)
// into an empty list and into a list that already holds every word. Prints median and
// worst of each; pass --rounds N (default 20). Not a test: only a one-round smoke run is.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "wordlist/export_formats.h"
#include "wordlist/word_list_file.h"

namespace {

using namespace vellomira::wordlist;
using Clock = std::chrono::steady_clock;

WordList thousand_entries() {
  WordList list;
  for (int i = 0; i < 1000; ++i) {
    const std::string word = "词" + std::to_string(i);
    for (int s = 0; s < 2; ++s) {
      save_word(list,
                {word, "cí " + std::to_string(i), {"第一义", "第二义"},
                 {"孰能与之？对曰：天下莫不与也。王知夫苗乎？七八月之间旱，则", word, "槁矣。", "第二课：梁惠王上·孰能一之",
                  "/vellomiratheon/vellomiratheon-03/2770.html#vm-sentence=" + std::to_string(s), ""}},
                utc_now());
    }
  }
  return list;
}

// 20,000 words with one sentence each, as another machine's export would hold them.
WordList many_entries(int count) {
  WordList list;
  list.reserve(count);
  for (int i = 0; i < count; ++i) {
    const std::string word = "词" + std::to_string(i);
    list.push_back({guid_for_word(word), word, "cí " + std::to_string(i), {"第一义"},
                    {{"王知夫苗乎？七八月之间旱，则", word, "槁矣。", "第二课：梁惠王上·孰能一之",
                      "/vellomiratheon/vellomiratheon-03/2770.html#vm-sentence=" + std::to_string(i % 50),
                      "2026-01-02T03:04:05.006Z"}}});
  }
  return list;
}

template <class F>
void measure(const char* name, int rounds, double target_ms, F&& run) {
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    run(r);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-40s median %8.2f ms   worst %8.2f ms   target <= %.0f ms\n", name, ms[ms.size() / 2], ms.back(), target_ms);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  const WordList list = thousand_entries();
  std::size_t sink = 0;
  measure("export note file, 1000 entries", rounds, 200, [&](int) { sink += anki_text(list).size(); });
  measure("export CSV, 1000 entries", rounds, 200, [&](int) { sink += csv_text(list).size(); });

  constexpr int kImportRows = 20000;
  const WordList incoming = many_entries(kImportRows);
  const std::string note_file = anki_text(incoming);
  auto import_into = [&](WordList list) {
    auto parsed = parse_anki_text(note_file);
    if (!parsed) std::exit(1);
    const MergeCount count = merge_by_guid(list, parsed.value());
    sink += static_cast<std::size_t>(count.added + count.updated) + list.size();
  };
  measure("import 20000 rows into an empty list", rounds, 1000, [&](int) { import_into({}); });
  measure("import 20000 rows, every word known", rounds, 1000, [&](int) { import_into(incoming); });

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wordlist-bench-" + std::to_string(::getpid()));
  {
    WordListFile file(folder / "wordlist.json");
    if (!file.update([&](WordList& kept) { kept = list; return true; })) return 1;
    std::printf("list file: %zu bytes\n", std::filesystem::file_size(file.path()));
    measure("save one word into 1000 (fsync)", rounds, 20, [&](int r) {
      if (!file.update([&](WordList& kept) {
            save_word(kept, {"新词" + std::to_string(r), "xīn cí", {}, {"", "新词", "。", "", "/", ""}}, utc_now());
            return true;
          })) {
        std::exit(1);
      }
    });
  }
  std::filesystem::remove_all(folder);
  return sink == 0;
}
