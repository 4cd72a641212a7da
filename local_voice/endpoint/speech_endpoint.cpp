/*
 * Turns an HTTP request carrying pinyin into a WAV answer, or into a refusal with a fitting
 * status. The checks run from cheap to costly: origin, path, preflight, method, token, size and
 * type, and only then is the body parsed. What passes is reduced to speakable syllables and queued
 * on the worker, whose callback sends the audio. Headers set early on stay in the answer whichever
 * way it ends.
 */
#include "local_voice/endpoint/speech_endpoint.h"

#include <nlohmann/json.hpp>

#include <sys/random.h>

#include <cctype>
#include <memory>
#include <cstdint>

#include "local_voice/spoken_pinyin.h"
#include "local_voice/synthesize.h"

namespace vellomira::local_voice {

namespace {

// The pointer is into the request's own map, so it must not outlive the request. `name` must be in
// lower case to match.
const std::string* find_header(const SpeechHttpRequest& request, const std::string& name) {
  auto it = request.headers.find(name);
  return it == request.headers.end() ? nullptr : &it->second;
}

bool header_is(const SpeechHttpRequest& request, const std::string& name, const std::string& expected) {
  const std::string* value = find_header(request, name);
  return value && *value == expected;
}

// Compares without stopping at the first difference, so the time taken tells nothing
// about how much of a guessed token was right.
bool same_secret(const std::string* given, const std::string& expected) {
  // Equal lengths also keep the index below within `given`.
  if (!given || given->size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Differing bits pile up: 'a' (0x61) against 'c' (0x63) leaves 2, and later equal bytes cannot
    // clear it.
    difference |= static_cast<unsigned char>((*given)[i] ^ expected[i]);
  }
  return difference == 0;
}

// Only `text` is folded, so `prefix` must be in lower case. The cast matters because `tolower` is
// undefined for negative char values.
bool starts_with_ignoring_case(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

SpeechEndpointSettings built_in_speech_endpoint(std::string allowed_origin, std::string token) {
  // Written in from the site settings by the build, so page and host agree.
  return SpeechEndpointSettings{VELLOMIRA_LOCAL_SPEECH_HOST, VELLOMIRA_LOCAL_SPEECH_PATH, std::move(token),
                                std::move(allowed_origin)};
}

std::string make_voice_token() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // The call may give fewer bytes than asked, or fail when interrupted; the loop then asks again
    // for what is still lacking.
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xa7 becomes "a7", so 16 bytes make 32 digits.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

SpeechEndpoint::SpeechEndpoint(SpeechEndpointSettings settings) : settings_(std::move(settings)) {}

void SpeechEndpoint::handle(SpeechHttpRequest request, Respond respond) {
  SpeechHttpAnswer answer;
  // Adds to the headers already in `answer`. It moves `answer` and `respond` away, so the handler
  // must return right after it.
  auto refuse = [&](int status, std::string text) {
    answer.status = status;
    answer.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    answer.body = std::move(text);
    respond(std::move(answer));
  };

  // Only the app's pages may call it. Their answers all carry the CORS header, so that
  // the page sees the status of a refusal too.
  if (!header_is(request, "origin", settings_.allowed_origin)) {
    // Goes out before the CORS header is set, so a browser does not let a page of another origin
    // read it.
    return refuse(403, "only the reader's own pages may use this voice\n");
  }
  answer.headers = {{"Access-Control-Allow-Origin", settings_.allowed_origin}, {"Vary", "Origin"}};
  if (request.path != settings_.path) return refuse(404, "not found\n");

  // Must come before the token check: browsers send a preflight without the Authorization header.
  if (request.method == "OPTIONS") {
    answer.status = 204;
    answer.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    return respond(std::move(answer));
  }
  if (request.method != "POST") {
    answer.headers.emplace_back("Allow", "POST, OPTIONS");
    return refuse(405, "only POST\n");
  }
  if (!same_secret(find_header(request, "authorization"), "Bearer " + settings_.token)) {
    return refuse(401, "bad or missing token\n");
  }
  // Checked before parsing, so an oversized body costs no parse; exactly 16384 bytes still pass.
  if (request.body.size() > kMaxSpeechRequestBytes) return refuse(413, "the text is longer than a page\n");
  const std::string* type = find_header(request, "content-type");
  // A prefix match lets parameters through, as in "application/json; charset=utf-8".
  if (!type || !starts_with_ignoring_case(*type, "application/json")) return refuse(415, "the body must be JSON\n");

  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // Malformed JSON parses to a discarded value, which is not an object. `contains` must come
  // before the lookup, as indexing a const object by a missing key is undefined.
  if (!body.is_object() || !body.contains("input") || !body["input"].is_string()) {
    return refuse(400, "the body needs an \"input\" text\n");
  }
  std::string text = spoken_pinyin(body["input"].get<std::string>());
  if (text.empty()) return refuse(400, "no pinyin to speak\n");

  // The body names the remote service's voice; this endpoint has one voice of its own.
  // The answer is shared with the worker's callback, which gets it only when queued.
  auto shared_respond = std::make_shared<Respond>(std::move(respond));
  // Copied before the callback takes `answer` by move, so that a 503 still has the CORS headers.
  SpeechHttpAnswer busy = answer;
  const bool queued = worker_.submit(
      std::move(text), std::string(kMandarinVoice),
      [answer = std::move(answer), shared_respond](Result<std::vector<std::uint8_t>> wav) mutable {
        if (wav.ok()) {
          answer.headers.emplace_back("Content-Type", "audio/wav");
          answer.body.assign(wav->begin(), wav->end());
        } else {
          // The status was 200 until here; the CORS headers stay, so the page can read the
          // failure.
          answer.status = 500;
          answer.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
          answer.body = wav.error().message + "\n";
        }
        (*shared_respond)(std::move(answer));
      },
      request.client_gone);
  if (!queued) {
    busy.status = 503;
    busy.headers.emplace_back("Retry-After", "1");
    busy.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    busy.body = "the voice is busy\n";
    (*shared_respond)(std::move(busy));
  }
}

}  // namespace vellomira::local_voice
