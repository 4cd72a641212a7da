#include "local_voice/synthesize.h"

#include <exception>
#include <mutex>
#include <string>

#include "local_voice/espeak_library.h"
#include "local_voice/wav.h"

namespace vellomira::local_voice {

namespace {

// libespeak-ng is one global synthesizer: it is set up once and used by one caller at a time.
std::mutex synthesizer_mutex;
int sample_rate = 0;  // 0: not set up yet; -1: set-up failed for good
const EspeakLibrary* espeak = nullptr;

// The current synthesis, found by the callback through the user data that espeak_Synth
// hands to every event.
struct Collector {
  std::vector<std::int16_t> samples;
  const std::function<bool()>* stop = nullptr;
  bool cancelled = false;
};

int collect_samples(short* samples, int count, espeak_EVENT* events) {
  auto* collector = events ? static_cast<Collector*>(events->user_data) : nullptr;
  if (!collector) return 0;
  if (collector->stop && (*collector->stop)()) {
    collector->cancelled = true;
    return 1;  // stop
  }
  if (samples && count > 0) collector->samples.insert(collector->samples.end(), samples, samples + count);
  return 0;  // go on
}

bool set_up_locked() {
  if (sample_rate == 0) {
    auto library = espeak_library();
    if (!library) {
      sample_rate = -1;
      return false;
    }
    espeak = *library;
    // DONT_EXIT: a missing data folder must be an error here, not the end of the process.
    const int rate = espeak->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    sample_rate = rate > 0 ? rate : -1;
    if (sample_rate > 0) espeak->set_synth_callback(collect_samples);
  }
  return sample_rate > 0;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

Result<std::vector<std::uint8_t>> synthesize_wav(std::string_view text, std::string_view voice,
                                                 const std::atomic<bool>* cancel) {
  if (!cancel) return synthesize_wav(text, voice, std::function<bool()>{});
  return synthesize_wav(text, voice, std::function<bool()>([cancel] { return cancel->load(std::memory_order_relaxed); }));
}

Result<std::vector<std::uint8_t>> synthesize_wav(std::string_view text, std::string_view voice,
                                                 const std::function<bool()>& stop) {
  if (is_blank(text)) return Error{"no text to speak"};

  std::lock_guard lock(synthesizer_mutex);
  if (!set_up_locked()) return Error{"the speech data cannot be loaded"};
  const std::string voice_name(voice);
  if (espeak->set_voice_by_name(voice_name.c_str()) != EE_OK) return Error{"unknown voice: " + voice_name};

  // espeak_Synth wants a terminated string and counts its size with the terminator.
  const std::string terminated(text);
  Collector collector;
  if (stop) collector.stop = &stop;
  const espeak_ERROR status = espeak->synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, &collector);
  const bool synchronized = espeak->synchronize() == EE_OK;
  if (collector.cancelled) return Error{"speech synthesis cancelled"};
  if (status != EE_OK || !synchronized || collector.samples.empty()) return Error{"speech synthesis failed"};
  try {
    return make_wav(collector.samples, static_cast<std::uint32_t>(sample_rate));
  } catch (const std::exception&) {
    return Error{"speech synthesis failed"};  // over 4 GiB of audio, or out of memory
  }
}

}  // namespace vellomira::local_voice
