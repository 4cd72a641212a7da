// vellomira-site-server: the app origin's proxy over the embedded site, with the local
// voice's host name as in the reader, without a window, for browser tests. Prints
// "listening on 127.0.0.1:PORT" as its first line and "voice token TOKEN" as its second
// (the local voice's secret of this run), then serves until it receives SIGINT
// or SIGTERM. Point a browser's HTTP proxy at that address and
// open http://vellomira.localhost/.

#include <csignal>
#include <cstdio>
#include <utility>

#include "config/app_config.h"
#include "local_voice/endpoint/speech_endpoint.h"
#include "shell/site_proxy/site_proxy_server.h"
#include "shell/site_proxy/speech_route.h"
#include "site_store/embedded_site.h"

int main() {
  using namespace vellomira;
  const config::AppConfig& config = config::app_config();

  // Block the stop signals before any thread starts, so that only sigwait below sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const site_store::SiteRequestHandler handler(site_store::embedded_asset_store(), std::string(config.app_origin));
  shell::SiteProxyOptions options;
  options.app_host = std::string(config.app_origin_host);
  const std::string voice_token = local_voice::make_voice_token();
  shell::add_speech_route(options, std::string(config.app_origin), voice_token);
  auto started = shell::SiteProxyServer::start(handler, std::move(options));
  if (!started) {
    std::fprintf(stderr, "vellomira-site-server: %s\n", started.error().message.c_str());
    return 1;
  }
  auto& server = started.value();
  std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server->port()));
  // What the reader's window hands its pages, for the browser tests to hand theirs.
  std::printf("voice token %s\n", voice_token.c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop, &received);
  return 0;
}
