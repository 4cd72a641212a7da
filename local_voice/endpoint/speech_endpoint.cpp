#include "local_voice/endpoint/speech_endpoint.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

#include "local_voice/synthesize.h"

namespace vellomira::local_voice {

namespace {

// A lesson is a few thousand characters; anything far beyond that is not a page's text.
constexpr std::size_t kMaxBodyBytes = 1 << 20;

void set_cors(SoupServerMessage* msg, const std::string& origin) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", origin.c_str());
  soup_message_headers_replace(headers, "Vary", "Origin");
}

void answer_text(SoupServerMessage* msg, guint status, const std::string& text) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text.data(), text.size());
}

const char* request_header(SoupServerMessage* msg, const char* name) {
  return soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
}

bool header_is(SoupServerMessage* msg, const char* name, const std::string& expected) {
  const char* value = request_header(msg, name);
  return value && expected == value;
}

// A paused message waiting for its audio. Its flags are touched only on the serving
// thread; the worker fills `wav` and then hands the whole thing to that thread's context.
struct PendingAnswer {
  SoupServerMessage* msg;
  gulong finished_handler = 0;
  gulong disconnected_handler = 0;
  bool client_gone = false;
  Result<std::vector<std::uint8_t>> wav = Error{""};
};

void on_client_gone(SoupServerMessage*, gpointer data) { static_cast<PendingAnswer*>(data)->client_gone = true; }

void free_pending(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  // Without an answer here the server has stopped serving: the message goes with it.
  g_signal_handler_disconnect(pending->msg, pending->finished_handler);
  g_signal_handler_disconnect(pending->msg, pending->disconnected_handler);
  g_object_unref(pending->msg);
  delete pending;
}

gboolean complete_answer(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  if (pending->client_gone) return G_SOURCE_REMOVE;
  SoupServerMessage* msg = pending->msg;
  if (pending->wav.ok()) {
    auto* audio = new std::vector<std::uint8_t>(std::move(pending->wav.value()));
    GBytes* body = g_bytes_new_with_free_func(audio->data(), audio->size(),
                                              [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                              audio);
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Type", "audio/wav");
    soup_message_body_append_bytes(soup_server_message_get_response_body(msg), body);
    g_bytes_unref(body);
  } else {
    answer_text(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, pending->wav.error().message + "\n");
  }
  soup_server_message_unpause(msg);
  return G_SOURCE_REMOVE;
}

}  // namespace

SpeechEndpointSettings built_in_speech_endpoint(std::string allowed_origin) {
  // Written in from the site settings by the build, so page and host agree.
  GUri* url = g_uri_parse(VELLOMIRA_LOCAL_SPEECH_URL, G_URI_FLAGS_NONE, nullptr);
  SpeechEndpointSettings settings{url ? g_uri_get_host(url) : "", url ? g_uri_get_path(url) : "",
                                  VELLOMIRA_SPEECH_TOKEN, std::move(allowed_origin)};
  if (url) g_uri_unref(url);
  return settings;
}

SpeechEndpoint::SpeechEndpoint(SpeechEndpointSettings settings, GMainContext* context)
    : settings_(std::move(settings)), context_(context) {}

SpeechEndpoint::~SpeechEndpoint() = default;

bool SpeechEndpoint::serves(GUri* uri) const {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const int port = g_uri_get_port(uri);
  return scheme && g_ascii_strcasecmp(scheme, "http") == 0 && host &&
         g_ascii_strcasecmp(host, settings_.host.c_str()) == 0 && (port == -1 || port == 80);
}

void SpeechEndpoint::handle(SoupServerMessage* msg) {
  const std::string_view method = soup_server_message_get_method(msg);
  const char* path = g_uri_get_path(soup_server_message_get_uri(msg));

  // Only the app's pages may call it; for them every answer carries the CORS header,
  // so that the page sees the status.
  if (!header_is(msg, "Origin", settings_.allowed_origin)) {
    answer_text(msg, SOUP_STATUS_FORBIDDEN, "only the reader's own pages may use this voice\n");
    return;
  }
  set_cors(msg, settings_.allowed_origin);
  if (!path || settings_.path != path) {
    answer_text(msg, SOUP_STATUS_NOT_FOUND, "not found\n");
    return;
  }

  if (method == SOUP_METHOD_OPTIONS) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_replace(headers, "Access-Control-Allow-Headers", "Authorization, Content-Type");
    soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }
  if (method != SOUP_METHOD_POST) {
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow", "POST, OPTIONS");
    answer_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "only POST\n");
    return;
  }
  if (!header_is(msg, "Authorization", "Bearer " + settings_.token)) {
    answer_text(msg, SOUP_STATUS_UNAUTHORIZED, "bad or missing token\n");
    return;
  }
  const char* type = request_header(msg, "Content-Type");
  if (!type || g_ascii_strncasecmp(type, "application/json", 16) != 0) {
    answer_text(msg, SOUP_STATUS_UNSUPPORTED_MEDIA_TYPE, "the body must be JSON\n");
    return;
  }

  SoupMessageBody* request_body = soup_server_message_get_request_body(msg);
  if (static_cast<std::size_t>(request_body->length) > kMaxBodyBytes) {
    answer_text(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, "text too long\n");
    return;
  }
  GBytes* bytes = soup_message_body_flatten(request_body);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const auto body = nlohmann::json::parse(data, data + size, nullptr, false);
  g_bytes_unref(bytes);
  if (!body.is_object() || !body.contains("input") || !body["input"].is_string()) {
    answer_text(msg, SOUP_STATUS_BAD_REQUEST, "the body needs an \"input\" text\n");
    return;
  }
  std::string text = body["input"].get<std::string>();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    answer_text(msg, SOUP_STATUS_BAD_REQUEST, "no text to speak\n");
    return;
  }

  // The body names the remote service's voice; this endpoint has one voice of its own.
  auto* pending = new PendingAnswer{msg};
  g_object_ref(msg);
  pending->finished_handler = g_signal_connect(msg, "finished", G_CALLBACK(on_client_gone), pending);
  pending->disconnected_handler = g_signal_connect(msg, "disconnected", G_CALLBACK(on_client_gone), pending);
  soup_server_message_pause(msg);
  GMainContext* context = context_;
  worker_.submit(std::move(text), std::string(kMandarinVoice),
                 [pending, context](Result<std::vector<std::uint8_t>> wav) {
                   pending->wav = std::move(wav);
                   g_main_context_invoke_full(context, G_PRIORITY_DEFAULT, complete_answer, pending, free_pending);
                 });
}

}  // namespace vellomira::local_voice
