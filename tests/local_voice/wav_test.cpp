/*
 * Feeds a few chosen samples to make_wav and checks the result twice over: header fields through
 * read_wav_header, and sample bytes directly. The sample counts are tiny so that the expected
 * sizes can be worked out by hand.
 */
#include "local_voice/wav.h"

#include <gtest/gtest.h>

#include "tests/local_voice/wav_reader.h"

namespace vellomira::local_voice {
namespace {

using testing::read_wav_header;

TEST(Wav, HeaderDescribesSixteenBitMonoPcmAndTheDataSize) {
  const std::int16_t samples[] = {0, 1, -2};
  const auto wav = make_wav(samples, 22050);
  ASSERT_EQ(wav.size(), kWavHeaderSize + 6);
  const auto f = read_wav_header(wav);
  EXPECT_EQ(f.riff, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 + 6 - 8 = 42.
  EXPECT_EQ(f.riff_size, wav.size() - 8);
  EXPECT_EQ(f.wave, "WAVE");
  EXPECT_EQ(f.fmt, "fmt ");
  EXPECT_EQ(f.fmt_size, 16u);
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.sample_rate, 22050u);
  // 22050 samples a second times 2 bytes each.
  EXPECT_EQ(f.byte_rate, 44100u);
  EXPECT_EQ(f.block_align, 2);
  EXPECT_EQ(f.bits, 16);
  EXPECT_EQ(f.data, "data");
  EXPECT_EQ(f.data_size, 6u);
}

TEST(Wav, SamplesFollowLittleEndianIncludingNegativeOnes) {
  const std::int16_t samples[] = {0x0102, -2, -32768};
  const auto wav = make_wav(samples, 8000);
  const std::vector<std::uint8_t> body(wav.begin() + kWavHeaderSize, wav.end());
  // -2 is 0xFFFE in two's complement, hence FE FF; -32768 is 0x8000, hence 00 80.
  EXPECT_EQ(body, (std::vector<std::uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0x00, 0x80}));
}

TEST(Wav, NoSamplesGiveABareHeader) {
  const auto wav = make_wav({}, 16000);
  ASSERT_EQ(wav.size(), kWavHeaderSize);
  EXPECT_EQ(read_wav_header(wav).data_size, 0u);
  EXPECT_EQ(read_wav_header(wav).riff_size, 36u);
}

}  // namespace
}  // namespace vellomira::local_voice
