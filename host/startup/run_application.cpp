/*
 * Prepares the builder with the updater plugin, the command table and the setup hook, then builds
 * the context on a separate thread and hands it to the builder's run. Failures reported by these
 * steps end the process here, so callers see no return value but 0.
 */
#include "host/startup/run_application.h"

#include <cstdio>
#include <optional>

#include "host/runtime/stack_thread.h"
#include "host/startup/command_handler.h"
#include "host/startup/fatal.h"
#include "host/startup/setup_hook.h"

namespace vellomira::host {
namespace {

shell::AppContext build_context_on_big_stack(const std::function<ContextResult()>& make_context) {
  // Starts empty so the other thread can construct the result in place. That thread is joined
  // before the call returns, so reading it here needs no lock.
  std::optional<ContextResult> result;
  if (!run_on_thread_with_stack(kContextStackBytes, [&] { result.emplace(make_context()); })) {
    fatal_stop("unable to create thread with 8MiB stack");
  }
  if (!*result) {
    std::fprintf(stderr, "vellomira: creating the generated context failed: %s\n", result->error().message.c_str());
    std::fflush(stderr);
    std::exit(kFatalExitStatus);
  }
  return std::move(*result).value();
}

}  // namespace

int run_application(const RunOptions& options) {
  shell::Builder builder;
  builder.register_plugin(std::make_shared<UpdaterPlugin>(UpdaterPluginOptions{options.process_args}));
  builder.set_command_handler(command_handler());
  builder.set_setup_hook(setup_hook);
  if (options.extend_builder) options.extend_builder(builder);

  shell::AppContext context = build_context_on_big_stack(options.make_context);

  if (Result<void> ran = builder.run(std::move(context)); !ran) {
    fatal_stop("running the application failed: " + ran.error().message);
  }
  return 0;
}

}  // namespace vellomira::host
