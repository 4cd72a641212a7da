// Build step: turns host/permissions/modules.json into a C++ source file holding the
// module manifests and the grant table that the capability yields from them.
//
// Usage: vellomira-permissions-gen <modules.json> <output.cpp>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/c_string_literal.h"
#include "common/write_file.h"

namespace {

using nlohmann::json;
using vellomira::c_string_literal;

// "set_title" -> "set-title": the identifier form of a command name.
std::string dashed(std::string name) {
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

std::vector<std::string> strings(const json& list) {
  std::vector<std::string> out;
  for (const json& item : list) out.push_back(item.get<std::string>());
  return out;
}

struct Module {
  std::string key;       // "window"
  std::string manifest;  // "core:window"
  std::vector<std::string> commands;
  std::vector<std::string> default_set;  // permission identifiers
};

std::string generate(const json& spec) {
  std::vector<Module> modules;
  std::map<std::string, const Module*> by_manifest;
  for (const json& m : spec.at("modules")) {
    Module module{m.at("key").get<std::string>(), m.at("manifest").get<std::string>(), {}, {}};
    std::set<std::string> seen;
    for (const std::string& name : strings(m.at("default"))) {
      module.commands.push_back(name);
      module.default_set.push_back("allow-" + dashed(name));
    }
    for (const std::string& name : strings(m.at("other"))) module.commands.push_back(name);
    for (const std::string& name : module.commands) {
      if (!seen.insert(name).second) throw std::runtime_error("command listed twice: " + module.key + "|" + name);
    }
    modules.push_back(std::move(module));
  }
  for (const Module& module : modules) by_manifest[module.manifest] = &module;

  const json& umbrella = spec.at("umbrella");
  const std::vector<std::string> umbrella_default = strings(umbrella.at("default"));

  // The sets a capability entry names, resolved down to (module, allowed command).
  std::set<std::string> granted;  // command keys
  auto grant_set = [&](const std::string& manifest) {
    auto it = by_manifest.find(manifest);
    if (it == by_manifest.end()) throw std::runtime_error("unknown manifest " + manifest);
    for (const std::string& permission : it->second->default_set) {
      const std::string command = permission.substr(6);  // after "allow-"
      for (const std::string& name : it->second->commands) {
        if (dashed(name) == command) granted.insert("plugin:" + it->second->key + "|" + name);
      }
    }
  };
  const json& capability = spec.at("capability");
  for (const std::string& entry : strings(capability.at("permissions"))) {
    if (entry == umbrella.at("manifest").get<std::string>() + ":default") {
      for (const std::string& set : umbrella_default) grant_set(set.substr(0, set.rfind(":default")));
    } else {
      grant_set(entry.substr(0, entry.rfind(":default")));
    }
  }
  for (const std::string& command : strings(capability.at("commands"))) granted.insert(command);

  std::ostringstream out;
  out << "// Generated from host/permissions/modules.json. Do not edit.\n"
         "#include \"host/permissions/permission_tables.h\"\n\n"
         "namespace vellomira::host::permissions {\n"
         "namespace {\n\n";
  std::size_t permission_count = 0;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const Module& module = modules[i];
    out << "constexpr PermissionEntry kPermissions" << i << "[] = {\n";
    for (const std::string& name : module.commands) {
      out << "  {" << c_string_literal("allow-" + dashed(name)) << ", " << c_string_literal(name) << ", true},\n";
      out << "  {" << c_string_literal("deny-" + dashed(name)) << ", " << c_string_literal(name) << ", false},\n";
      permission_count += 2;
    }
    out << "};\n";
    out << "constexpr std::string_view kDefault" << i << "[] = {";
    for (const std::string& id : module.default_set) out << c_string_literal(id) << ", ";
    out << "};\n\n";
  }
  out << "constexpr std::string_view kUmbrellaDefault[] = {";
  for (const std::string& id : umbrella_default) out << c_string_literal(id) << ", ";
  out << "};\n\n";
  out << "constexpr ModuleManifest kManifests[] = {\n";
  for (std::size_t i = 0; i < modules.size(); ++i) {
    out << "  {" << c_string_literal(modules[i].manifest) << ", " << c_string_literal(modules[i].key) << ", kDefault"
        << i << ", kPermissions" << i << "},\n";
  }
  out << "  {" << c_string_literal(umbrella.at("manifest").get<std::string>())
      << ", {}, kUmbrellaDefault, {}},\n};\n\n";
  out << "// Keys in byte order; every key has the capability's single grant.\n"
         "constexpr std::string_view kGrantedKeys[] = {\n";
  for (const std::string& key : granted) out << "  " << c_string_literal(key) << ",\n";
  out << "};\n\n";
  out << "constexpr std::string_view kCapabilityWindows[] = {";
  for (const std::string& w : strings(capability.at("windows"))) out << c_string_literal(w) << ", ";
  out << "};\n\n}  // namespace\n\n";
  out << "std::span<const ModuleManifest> module_manifests() { return kManifests; }\n"
         "std::span<const std::string_view> granted_keys() { return kGrantedKeys; }\n"
         "std::span<const std::string_view> capability_windows() { return kCapabilityWindows; }\n"
         "bool capability_is_local() { return "
      << (capability.at("local").get<bool>() ? "true" : "false")
      << "; }\n\n"
         "static_assert(std::size(kGrantedKeys) == "
      << granted.size() << ");\n// " << permission_count << " permissions\n\n}  // namespace vellomira::host::permissions\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vellomira-permissions-gen <modules.json> <output.cpp>\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    // Unchanged tables keep their time stamp, so nothing that includes them recompiles.
    auto written = vellomira::write_file_if_changed(argv[2], generate(json::parse(in)));
    if (!written) throw std::runtime_error(written.error().message);
  } catch (const std::exception& e) {
    std::cerr << "vellomira-permissions-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
