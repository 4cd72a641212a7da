/*
 * Speaks real Mandarin text through synthesize_wav and judges the returned bytes by header fields,
 * loudness, playing time and refusal texts. Playing time is worked out from the header through
 * read_wav_header, so a wrong data size or byte rate would upset the length checks too.
 */
#include "local_voice/synthesize.h"

#include <gtest/gtest.h>

#include <string>

#include "local_voice/wav.h"
#include "tests/local_voice/wav_reader.h"

namespace vellomira::local_voice {
namespace {

using testing::read_wav_header;

double seconds_of(const std::vector<std::uint8_t>& wav) {
  const auto f = read_wav_header(wav);
  // Data bytes over bytes per second: 88200 at 44100 gives 2.0. The cast keeps integer division
  // from dropping the fraction.
  return static_cast<double>(f.data_size) / f.byte_rate;
}

TEST(Synthesize, MandarinTextBecomesAPlayableWavOfSpeech) {
  auto wav = synthesize_wav("学而时习之，不亦说乎。", kMandarinVoice);
  ASSERT_TRUE(wav.ok()) << wav.error().message;
  const auto f = read_wav_header(*wav);
  EXPECT_EQ(f.riff, "RIFF");
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.bits, 16);
  EXPECT_GT(f.sample_rate, 8000u);
  EXPECT_EQ(f.data_size, wav->size() - kWavHeaderSize);
  EXPECT_GT(seconds_of(*wav), 1.0);

  // Speech, not silence: some samples are loud.
  int loud = 0;
  // Samples are two bytes, low byte first; i + 1 keeps the second read inside the buffer.
  for (std::size_t i = kWavHeaderSize; i + 1 < wav->size(); i += 2) {
    const auto sample = static_cast<std::int16_t>((*wav)[i] | ((*wav)[i + 1] << 8));
    if (sample > 3000 || sample < -3000) ++loud;
  }
  EXPECT_GT(loud, 1000);
}

TEST(Synthesize, ALongerTextLastsLonger) {
  const std::string sentence = "有朋自远方来，不亦乐乎。";
  auto once = synthesize_wav(sentence, kMandarinVoice);
  auto thrice = synthesize_wav(sentence + sentence + sentence, kMandarinVoice);
  ASSERT_TRUE(once.ok() && thrice.ok());
  // The bound is 2.5, not 3, because joined sentences need not last exactly three times as long as
  // one.
  EXPECT_GT(seconds_of(*thrice), 2.5 * seconds_of(*once));
}

TEST(Synthesize, RefusesWhatItCannotSpeak) {
  struct Case {
    std::string text, voice, error;
  };
  const Case cases[] = {
      {"", "cmn", "no text to speak"},
      {" \n\t ", "cmn", "no text to speak"},
      {"你好，朋友。", "no-such-voice", "unknown voice: no-such-voice"},
  };
  for (const auto& c : cases) {
    auto wav = synthesize_wav(c.text, c.voice);
    ASSERT_FALSE(wav.ok()) << c.voice << " [" << c.text << "]";
    EXPECT_EQ(wav.error().message, c.error);
  }
  // A refused voice leaves the synthesizer usable.
  EXPECT_TRUE(synthesize_wav("你好，朋友。", kMandarinVoice).ok());
}

}  // namespace
}  // namespace vellomira::local_voice
