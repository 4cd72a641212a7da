// Text to speech with libespeak-ng, entirely on this machine: no network, no settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vellomira::local_voice {

// The Mandarin voice of espeak-ng.
inline constexpr std::string_view kMandarinVoice = "cmn";

// Speaks `text` (UTF-8) with `voice` and returns a whole WAV file. Blocks the caller for
// the length of the synthesis; calls from several threads take turns, because
// libespeak-ng keeps one global synthesizer per process.
// When `cancel` is given and becomes true, the synthesis stops within a few milliseconds.
// Errors: "no text to speak", "the speech data cannot be loaded", "unknown voice: NAME",
// "speech synthesis failed", "speech synthesis cancelled".
Result<std::vector<std::uint8_t>> synthesize_wav(std::string_view text, std::string_view voice,
                                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace vellomira::local_voice
