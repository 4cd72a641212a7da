// Reads back the fields of a 44-byte PCM WAV header, for checking what we wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellomira::local_voice::testing {

struct WavFields {
  std::string riff, wave, fmt, data;
  std::uint32_t riff_size = 0, fmt_size = 0, sample_rate = 0, byte_rate = 0, data_size = 0;
  std::uint16_t format = 0, channels = 0, block_align = 0, bits = 0;
};

// Walks from the highest byte down, so the one at `at` ends up lowest: 0x22 0x56 reads as 0x5622,
// which is 22050. At most four bytes fit the result, and b.at throws when the buffer is too short.
inline std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

inline WavFields read_wav_header(const std::vector<std::uint8_t>& b) {
  // Copies four bytes through iterators, which check no bounds, so b has to hold the whole 44-byte
  // header before this is called.
  auto tag = [&](std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); };
  WavFields f;
  f.riff = tag(0);
  f.riff_size = le(b, 4, 4);
  f.wave = tag(8);
  f.fmt = tag(12);
  f.fmt_size = le(b, 16, 4);
  f.format = static_cast<std::uint16_t>(le(b, 20, 2));
  f.channels = static_cast<std::uint16_t>(le(b, 22, 2));
  f.sample_rate = le(b, 24, 4);
  f.byte_rate = le(b, 28, 4);
  f.block_align = static_cast<std::uint16_t>(le(b, 32, 2));
  f.bits = static_cast<std::uint16_t>(le(b, 34, 2));
  f.data = tag(36);
  f.data_size = le(b, 40, 4);
  return f;
}

}  // namespace vellomira::local_voice::testing
