/*
 * Supplies a permissions object that answers false to every query without looking at its arguments
 * and keeps no state of its own.
 */
#include "host/startup/permissions.h"

namespace vellomira::host {
namespace {

class GrantNothing final : public shell::CommandPermissions {
 public:
  bool allows(std::string_view, std::string_view, std::string_view, bool, std::string_view) const override {
    return false;
  }
};

}  // namespace

std::shared_ptr<const shell::CommandPermissions> no_command_permissions() {
  return std::make_shared<const GrantNothing>();
}

}  // namespace vellomira::host
