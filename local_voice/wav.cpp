/*
 * Builds a mono 16-bit WAV in memory: a fixed 44-byte header, then the samples, written byte by
 * byte so the result is little-endian on any host.
 */
#include "local_voice/wav.h"

#include <limits>
#include <stdexcept>

namespace vellomira::local_voice {

namespace {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}

// A four-letter literal is an array of five; its terminating NUL is not written.
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> make_wav(std::span<const std::int16_t> samples, std::uint32_t sample_rate) {
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
  // RIFF sizes are 32-bit: the file must stay under 4 GiB.
  const std::uint64_t data_size = static_cast<std::uint64_t>(samples.size()) * kBlockAlign;
  // Taking the header off the limit also keeps the RIFF size below within 32 bits.
  if (data_size > std::numeric_limits<std::uint32_t>::max() - kWavHeaderSize) {
    throw std::length_error("speech too long for one WAV file");
  }

  std::vector<std::uint8_t> out;
  out.reserve(kWavHeaderSize + data_size);
  put_tag(out, "RIFF");
  // RIFF's size omits its own tag and size field: 100 samples give 36 + 200 = 236.
  put_u32(out, static_cast<std::uint32_t>(kWavHeaderSize - 8 + data_size));
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, sample_rate);
  put_u32(out, sample_rate * kBlockAlign);
  put_u16(out, kBlockAlign);
  put_u16(out, kBitsPerSample);
  put_tag(out, "data");
  put_u32(out, static_cast<std::uint32_t>(data_size));
  // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for (std::int16_t sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
  return out;
}

}  // namespace vellomira::local_voice
