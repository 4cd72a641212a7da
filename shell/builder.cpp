/*
 * Gathers the parts of an application before it runs: each setter moves or copies its argument
 * into a field and returns the same builder, so calls can be chained. Plugins, page scripts and
 * load observers add up in the order they are given; the other settings hold one value, and the
 * last call wins.
 */
#include "shell/window_shell.h"

namespace vellomira::shell {

Builder& Builder::register_plugin(std::shared_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::set_command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::set_setup_hook(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

Builder& Builder::add_page_script(std::string source) {
  page_scripts_.push_back(std::move(source));
  return *this;
}

Builder& Builder::add_load_observer(LoadObserver observer) {
  load_observers_.push_back(std::move(observer));
  return *this;
}

Builder& Builder::set_single_instance(bool single) {
  single_instance_ = single;
  return *this;
}

Builder& Builder::set_dialog_observer(DialogObserver observer) {
  dialog_observer_ = std::move(observer);
  return *this;
}

Builder& Builder::set_https_proxy_for_tests(std::string proxy_url) {
  https_proxy_for_tests_ = std::move(proxy_url);
  return *this;
}

Builder& Builder::set_site_request_observer_for_tests(SiteRequestObserver observer) {
  site_request_observer_for_tests_ = std::move(observer);
  return *this;
}

}  // namespace vellomira::shell
