// The local voice as an HTTP endpoint of the app's own: the same request the remote
// speech service gets (POST of the JSON body to "/v1/audio/speech" with the bearer
// token), answered with a WAV file spoken by the local voice. It lives on the app-origin
// proxy's thread and main context; synthesis runs on a worker, never on that thread.
#pragma once

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <string_view>

#include "local_voice/voice_worker.h"

namespace vellomira::local_voice {

struct SpeechEndpointSettings {
  std::string host;          // the endpoint's host name, e.g. "speech.vellomira.localhost"
  std::string path;          // "/v1/audio/speech"
  std::string token;         // the bearer token the page sends
  std::string allowed_origin;  // the only page origin that may call it, e.g. "http://vellomira.localhost"
};

// The settings built in from the site settings, for `allowed_origin`.
SpeechEndpointSettings built_in_speech_endpoint(std::string allowed_origin);

class SpeechEndpoint {
 public:
  // `context` is the main context of the thread that serves the messages; answers are
  // completed there. It must outlive this object.
  SpeechEndpoint(SpeechEndpointSettings settings, GMainContext* context);
  // Joins the worker. Answers still pending are dropped with the context's sources.
  ~SpeechEndpoint();
  SpeechEndpoint(const SpeechEndpoint&) = delete;
  SpeechEndpoint& operator=(const SpeechEndpoint&) = delete;

  // True when `uri` names this endpoint's host (plain http, port 80 or none).
  bool serves(GUri* uri) const;

  // Answers `msg`, now or, for a synthesis, later from the worker through `context`.
  void handle(SoupServerMessage* msg);

 private:
  SpeechEndpointSettings settings_;
  GMainContext* context_;
  VoiceWorker worker_;
};

}  // namespace vellomira::local_voice
