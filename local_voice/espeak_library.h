#pragma once
// libespeak-ng, opened when the voice first speaks or warms up, on the voice's own thread:
// linked with the program, it and its audio libraries were loaded before every first page.

#include <espeak-ng/speak_lib.h>

#include "common/result.h"

namespace vellomira::local_voice {

struct EspeakLibrary {
  decltype(&::espeak_Initialize) initialize = nullptr;
  decltype(&::espeak_SetSynthCallback) set_synth_callback = nullptr;
  decltype(&::espeak_SetVoiceByName) set_voice_by_name = nullptr;
  decltype(&::espeak_Synth) synth = nullptr;
  decltype(&::espeak_Synchronize) synchronize = nullptr;
};

// Opened once per process (thread-safe); an error naming what is missing otherwise.
Result<const EspeakLibrary*> espeak_library();

}  // namespace vellomira::local_voice
