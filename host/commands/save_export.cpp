/*
 * Passes finished export bytes to the shell's save dialog and settles the page's call from the
 * dialog's callback rather than in its own body.
 */
#include "host/commands/save_export.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace vellomira::host {

void save_export(const shell::Application& app, const shell::Invocation& call, std::string title,
                 std::string suggested_name, std::string bytes) {
  using json = nlohmann::ordered_json;
  app->save_with_dialog(call.window_label, std::move(title), std::move(suggested_name), std::move(bytes),
                        [call](Result<std::optional<std::string>> outcome) {
                          // A cancelled dialog is an outcome without a path, so it resolves with
                          // `saved` false; only an error rejects.
                          if (!outcome) return call.reject(outcome.error().message);
                          const auto& path = outcome.value();
                          call.resolve({{"saved", path.has_value()}, {"path", path ? json(*path) : json(nullptr)}});
                        });
}

}  // namespace vellomira::host
