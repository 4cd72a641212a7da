// The local voice as an HTTP endpoint of the app's own: the same request the remote
// speech service gets (POST of the JSON body to "/v1/audio/speech" with the bearer
// token), answered with a WAV file spoken by the local voice. The app-origin proxy hands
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
  std::string token;           // the bearer token the page sends
  std::string allowed_origin;  // the only page origin that may call it, e.g. "http://vellomira.localhost"
};

// The settings built in from the site settings (the same ones the page is built with).
SpeechEndpointSettings built_in_speech_endpoint(std::string allowed_origin);

struct SpeechHttpRequest {
  std::string method;
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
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
  // later from the worker thread. `respond` is called exactly once, unless the endpoint
  // is destroyed first while the request still waits its turn.
  void handle(SpeechHttpRequest request, Respond respond);

 private:
  SpeechEndpointSettings settings_;
  VoiceWorker worker_;
};

}  // namespace vellomira::local_voice
