// Text to speech with libespeak-ng, entirely on this machine: no network, no settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vellomira::local_voice {

// espeak-ng's Mandarin voice that reads tone-numbered pinyin ("xue2 er2"): every syllable
// is spoken with Mandarin phonemes, where the character voice spells the characters
// missing from its small dictionary with English rules.
inline constexpr std::string_view kMandarinVoice = "cmn-latn-pinyin";

// Speaks `text` (UTF-8) with `voice` and returns a whole WAV file. Blocks the caller for
// the length of the synthesis; calls from several threads take turns, because
// libespeak-ng keeps one global synthesizer per process.
// When `cancel` is given and becomes true, the synthesis stops within a few milliseconds.
// Errors: "no text to speak", "the speech data cannot be loaded", "unknown voice: NAME",
// "speech synthesis failed", "speech synthesis cancelled".
Result<std::vector<std::uint8_t>> synthesize_wav(std::string_view text, std::string_view voice,
                                                 const std::atomic<bool>* cancel = nullptr);
// The same, stopped when `stop` returns true (asked every few milliseconds of audio).
Result<std::vector<std::uint8_t>> synthesize_wav(std::string_view text, std::string_view voice,
                                                 const std::function<bool()>& stop);

}  // namespace vellomira::local_voice
