// The local voice as an HTTP endpoint of the app's own: a request shaped like the remote
// speech service's (POST of a JSON body to "/v1/audio/speech" with a bearer token) whose
// "input" is tone-numbered pinyin, answered with a WAV file spoken by the Mandarin voice.
// Only the pinyin syllables and pauses of the input are spoken (see spoken_pinyin.h). The
// token is a secret made for this run, known only to the reader's own pages. The app-origin proxy hands
// it the requests for its host name; synthesis runs on the endpoint's worker, so the
// proxy's threads never wait for it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "local_voice/voice_worker.h"

namespace vellomira::local_voice {

struct SpeechEndpointSettings {
  std::string host;            // the endpoint's host name, e.g. "speech.vellomira.localhost"
  std::string path;            // "/v1/audio/speech"
  std::string token;           // the bearer token the page sends: make_voice_token()
  std::string allowed_origin;  // the only page origin that may call it, e.g. "http://vellomira.localhost"
};

// The host name and path built in from the site settings (the same ones the page is
// built with), with `token`.
SpeechEndpointSettings built_in_speech_endpoint(std::string allowed_origin, std::string token);

// A fresh random token (32 hex digits) from the system's random source.
std::string make_voice_token();

// A request body larger than this is refused with 413: a sentence group of a page is a
// few hundred syllables.
inline constexpr std::size_t kMaxSpeechRequestBytes = 16 * 1024;

struct SpeechHttpRequest {
  std::string method;
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // True once the client has closed its connection; may be empty.
  std::function<bool()> client_gone;
};

struct SpeechHttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class SpeechEndpoint {
 public:
  using Respond = std::function<void(SpeechHttpAnswer)>;

  explicit SpeechEndpoint(SpeechEndpointSettings settings);

  const SpeechEndpointSettings& settings() const { return settings_; }

  // Answers one request: refusals and the preflight at once on the calling thread, audio
  // later from the worker thread (503 when too many syntheses wait already). `respond` is called exactly once, unless the endpoint
  // is destroyed first while the request still waits its turn.
  void handle(SpeechHttpRequest request, Respond respond);

 private:
  SpeechEndpointSettings settings_;
  VoiceWorker worker_;
};

}  // namespace vellomira::local_voice
