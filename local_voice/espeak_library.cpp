/*
 * Looks up by name, at run time, the libespeak-ng functions that synthesize.cpp calls through the
 * table.
 */
#include "local_voice/espeak_library.h"

#include "common/shared_library.h"

namespace vellomira::local_voice {

Result<const EspeakLibrary*> espeak_library() {
  return shared_library_table<EspeakLibrary>("libespeak-ng.so.1", [](SharedLibrary& lib, EspeakLibrary& espeak) {
    // The chain stops at the first name that fails to bind, so true means every pointer was bound.
    return lib.bind(espeak.initialize, "espeak_Initialize") &&
           lib.bind(espeak.set_synth_callback, "espeak_SetSynthCallback") &&
           lib.bind(espeak.set_voice_by_name, "espeak_SetVoiceByName") && lib.bind(espeak.synth, "espeak_Synth") &&
           lib.bind(espeak.synchronize, "espeak_Synchronize");
  });
}

}  // namespace vellomira::local_voice
