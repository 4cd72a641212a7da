#include "local_voice/espeak_library.h"

#include "common/shared_library.h"

namespace vellomira::local_voice {

namespace {

Result<const EspeakLibrary*> load() {
  auto library = SharedLibrary::open("libespeak-ng.so.1");
  if (!library) return library.error();
  static EspeakLibrary espeak;
  SharedLibrary& lib = *library;
  const bool all = lib.bind(espeak.initialize, "espeak_Initialize") &&
                   lib.bind(espeak.set_synth_callback, "espeak_SetSynthCallback") &&
                   lib.bind(espeak.set_voice_by_name, "espeak_SetVoiceByName") &&
                   lib.bind(espeak.synth, "espeak_Synth") && lib.bind(espeak.synchronize, "espeak_Synchronize");
  if (!all) return Error{lib.first_error()};
  return &espeak;
}

}  // namespace

Result<const EspeakLibrary*> espeak_library() {
  static const Result<const EspeakLibrary*> loaded = load();
  return loaded;
}

}  // namespace vellomira::local_voice
