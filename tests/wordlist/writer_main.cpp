// Test helper: saves words "词0", "词1", ... to the list file named by argv[1], printing
// "saved <word>" once each is on disk, until argv[2] words or until it is killed.
#include <cstdio>
#include <string>

#include "wordlist/word_list_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vellomira::wordlist::WordListFile file(argv[1]);
  const int count = std::stoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    const std::string word = "词" + std::to_string(i);
    auto written = file.update([&](vellomira::wordlist::WordList& list) {
      vellomira::wordlist::save_word(list, {word, "cí", {}, {"", word, "", "", "/", ""}}, vellomira::wordlist::utc_now());
      return true;
    });
    if (!written) return 1;
    std::printf("saved %s\n", word.c_str());
    std::fflush(stdout);
  }
  return 0;
}
