/*
 * Reads a list of strings from a call's arguments, turning each mismatch into an error value.
 */
#include "host/commands/wordlist_arguments.h"

#include "shell/bridge/bridge_call.h"

namespace vellomira::host {

Result<std::vector<std::string>> string_list_argument(const shell::Invocation& call, std::string_view name) {
  const std::string_view command = call.command;
  const auto* arguments = &call.arguments;
  auto it = arguments->is_object() ? arguments->find(std::string(name)) : arguments->end();
  // The object test comes first so that the iterator is dereferenced only when it points at an
  // entry; an explicit null counts as missing.
  if (!arguments->is_object() || it == arguments->end() || it->is_null()) {
    return Error{shell::invalid_arguments_message(
        command, name, "command " + std::string(command) + " missing required key " + std::string(name))};
  }
  if (!it->is_array()) {
    return Error{shell::invalid_arguments_message(
        command, name, std::string("invalid type: ") + it->type_name() + ", expected a list of strings")};
  }
  std::vector<std::string> texts;
  // One wrong item refuses the whole list: ["a", 3] fails with "invalid type: number in the list,
  // expected a string". An empty list is accepted and gives an empty vector.
  for (const auto& item : *it) {
    if (!item.is_string()) {
      return Error{shell::invalid_arguments_message(
          command, name, std::string("invalid type: ") + item.type_name() + " in the list, expected a string")};
    }
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace vellomira::host
