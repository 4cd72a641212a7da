#include "shell/site_proxy/speech_route.h"

#include <memory>
#include <utility>

#include "local_voice/endpoint/speech_endpoint.h"

namespace vellomira::shell {

void add_speech_route(SiteProxyOptions& options, std::string app_origin, std::string token) {
  // Shared by the route's copies; it goes (and stops its worker) with the proxy's options.
  auto endpoint = std::make_shared<local_voice::SpeechEndpoint>(
      local_voice::built_in_speech_endpoint(std::move(app_origin), std::move(token)));
  const std::string host = endpoint->settings().host;
  options.routes[host] = [endpoint](ProxyRequest request, std::function<void(site_store::SiteResponse)> respond) {
    local_voice::SpeechHttpRequest speech;
    speech.method = std::move(request.method);
    // The route gets "http://" + host + path; the query, if any, plays no part.
    const std::string prefix = "http://" + endpoint->settings().host;
    speech.path = request.url.substr(std::min(request.url.size(), prefix.size()));
    speech.path = speech.path.substr(0, speech.path.find('?'));
    speech.headers = std::move(request.headers);
    speech.body = std::move(request.body);
    speech.client_gone = std::move(request.client_gone);
    endpoint->handle(std::move(speech), [respond = std::move(respond)](local_voice::SpeechHttpAnswer answer) {
      respond(site_store::SiteResponse{answer.status, std::move(answer.headers), std::move(answer.body)});
    });
  };
}

std::string voice_token_script(const std::string& token) {
  // The token is hex digits only, so it needs no escaping inside the string literal.
  return "Object.defineProperty(window, '__vellomiraVoiceToken', { value: '" + token +
         "', enumerable: false, configurable: false, writable: false });";
}

}  // namespace vellomira::shell
