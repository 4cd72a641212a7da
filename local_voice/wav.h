// A RIFF/WAVE file of 16-bit mono PCM: what the local voice hands to the web view,
// which plays it without any encoder on our side.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vellomira::local_voice {

inline constexpr std::size_t kWavHeaderSize = 44;

// The header for `sample_count` samples at `sample_rate`, followed by the samples
// (little-endian, as RIFF wants).
std::vector<std::uint8_t> make_wav(std::span<const std::int16_t> samples, std::uint32_t sample_rate);

}  // namespace vellomira::local_voice
