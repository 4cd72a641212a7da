// The update facility as the application's plugin `updater`: it builds update clients
// from the compiled-in settings, and answers the page operations "plugin:updater|…".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/window_shell.h"
#include "updater/update_client.h"

namespace vellomira::host {

struct UpdaterPluginOptions {
  // The process's arguments, program path first; passed on to a Windows installer.
  std::vector<std::string> process_args;
};

class UpdaterPlugin final : public shell::Plugin {
 public:
  explicit UpdaterPlugin(UpdaterPluginOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return "updater"; }
  void initialise(const shell::Application&) override {}
  bool invoke(const shell::Application& app, std::string_view command, shell::Invocation& call) override;

  // A fresh client for one check, with the default options: the shell's clean-up as the
  // exit hook and nothing else of the host's own.
  updater::Expected<updater::UpdateClient> build_client(const shell::Application& app) const;

 private:
  UpdaterPluginOptions options_;
};

// The plugin registered with `app`, or nullptr.
std::shared_ptr<UpdaterPlugin> updater_plugin(const shell::Application& app);

}  // namespace vellomira::host
