// How long the local voice takes to turn a whole lesson into one WAV file. This is why the
// page asks it sentence group by sentence group: a whole lesson in one request would keep
// the reader waiting for seconds. The time to the start of playback, as the reader sees
// it, is measured by readaloud_start.mjs next to this file.
//
//   local_voice_bench [--rounds N] [--lesson FILE]
//
// The text is the body of a lesson file of the course (by default the longest, volume 12
// lesson 3121), without the block markers, as the page would send it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "local_voice/synthesize.h"
#include "local_voice/wav.h"

namespace {

std::string lesson_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::string line, text;
  bool body = false;
  while (std::getline(in, line)) {
    if (!body) {
      if (line.rfind("title: ", 0) == 0) text += line.substr(7) + "\n";
      body = line == "---";
      continue;
    }
    if (line.rfind("## ", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line[0] == '{') line.erase(0, line.find('}') + 1);
    text += line + "\n";
  }
  return text;
}

std::size_t characters(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string lesson = std::string(VELLOMIRA_CONTENT_DIR) + "/vellomiratheon-12/3121.txt";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--lesson") lesson = argv[i + 1];
  }
  const std::string text = lesson_text(lesson);

  using Clock = std::chrono::steady_clock;
  std::vector<double> ms;
  std::size_t bytes = 0;
  double seconds = 0;
  // The first call also loads the voice data; it is reported on its own.
  for (int round = 0; round <= rounds; ++round) {
    const auto start = Clock::now();
    auto wav = vellomira::local_voice::synthesize_wav(text, vellomira::local_voice::kMandarinVoice);
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!wav.ok()) {
      std::fprintf(stderr, "synthesis failed: %s\n", wav.error().message.c_str());
      return 1;
    }
    bytes = wav->size();
    const std::uint32_t rate = (*wav)[24] | ((*wav)[25] << 8) | ((*wav)[26] << 16) | ((*wav)[27] << 24);
    seconds = static_cast<double>(bytes - vellomira::local_voice::kWavHeaderSize) / (2.0 * rate);
    if (round == 0) std::printf("first call (loads the voice): %.0f ms\n", took);
    else ms.push_back(took);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("text: %zu characters (%zu bytes); audio: %.1f s, WAV %zu bytes\n", characters(text), text.size(),
              seconds, bytes);
  std::printf("whole text in one synthesis, median of %d: %.0f ms (min %.0f, max %.0f)\n", rounds,
              ms[ms.size() / 2], ms.front(), ms.back());
  return 0;
}
