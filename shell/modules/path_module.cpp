// Path arithmetic on this system's paths ("/" separated), done lexically: nothing here
// touches the file system.
#include <filesystem>

#include "shell/bridge/bridge_call.h"
#include "shell/modules/platform_modules.h"

namespace vellomira::shell {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Resolves "." and ".." by text alone: "a/./b/../c/" gives "a/c", and "a/.." gives ".". An empty
// path also counts as ".".
std::string normalized(const std::string& path) {
  if (path.empty()) return ".";
  std::string out = fs::path(path).lexically_normal().generic_string();
  // Drops a trailing separator, but the root "/" must keep its only one.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "." : out;
}

// The last component, ignoring trailing separators ("a/b/" -> "b").
std::string last_component(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root has no last component. "///" ends up here too, as the loop stops at one character.
  if (path == "/") return "";
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/usr/lib/" gives "/usr", "/lib" gives "/", and "lib", with no separator, gives ".". The root is
// its own parent.
std::string parent_of(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Only the last dot counts, so "b.tar.gz" gives ".gz". A leading dot marks a hidden file, so
// ".profile" has no extension.
std::string extension_of(const std::string& path) {
  const std::string name = last_component(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
}

// Shared by join and resolve. One item that is not a string fails the whole list; an empty list is
// accepted.
Result<std::vector<std::string>> path_list(const Invocation& call) {
  auto it = call.arguments.find("paths");
  if (it == call.arguments.end() || !it->is_array()) {
    return Error{invalid_arguments_message("join", "paths", "expected a list of strings")};
  }
  std::vector<std::string> paths;
  for (const json& item : *it) {
    if (!item.is_string()) return Error{invalid_arguments_message("join", "paths", "expected a list of strings")};
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

// Runs `body` on the `path` argument, or rejects with the invalid-arguments text.
PlatformCommand on_path(std::function<json(const std::string&, const Invocation&)> body) {
  return [body = std::move(body)](const Application&, Invocation& call) {
    auto path = string_argument(call, "path");
    if (!path) return call.reject(path.error().message);
    call.resolve(body(path.value(), call));
  };
}

}  // namespace

void add_path_module(PlatformModules& modules) {
  modules["plugin:path|basename"] = on_path([](const std::string& path, const Invocation& call) {
    std::string name = last_component(path);
    auto ext = call.arguments.find("ext");
    if (ext != call.arguments.end() && ext->is_string()) {
      const std::string suffix = ext->get<std::string>();
      // The suffix goes only if something remains: "notes.txt" without ".txt" is "notes", but
      // ".txt" stays whole.
      if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    }
    return json(name);
  });
  modules["plugin:path|dirname"] = on_path([](const std::string& path, const Invocation&) { return json(parent_of(path)); });
  modules["plugin:path|extname"] = on_path([](const std::string& path, const Invocation&) { return json(extension_of(path)); });
  modules["plugin:path|normalize"] = on_path([](const std::string& path, const Invocation&) { return json(normalized(path)); });
  modules["plugin:path|is_absolute"] = on_path([](const std::string& path, const Invocation&) {
    return json(!path.empty() && path.front() == '/');
  });
  // Unlike resolve, an absolute part does not start over: "a" and "/b" become "a//b", then "a/b".
  // Empty parts add no separator, and no parts at all give ".".
  modules["plugin:path|join"] = [](const Application&, Invocation& call) {
    auto paths = path_list(call);
    if (!paths) return call.reject(paths.error().message);
    std::string joined;
    for (const std::string& part : paths.value()) {
      if (part.empty()) continue;
      joined += joined.empty() ? part : "/" + part;
    }
    call.resolve(normalized(joined));
  };
  modules["plugin:path|resolve"] = [](const Application&, Invocation& call) {
    auto paths = path_list(call);
    if (!paths) return call.reject(paths.error().message);
    std::string resolved;
    // Walks from the last part to the first and stops once the path is absolute. For "/a", "/b",
    // "c" it builds "c", then "/b/c", and never reads "/a".
    for (auto it = paths.value().rbegin(); it != paths.value().rend() && (resolved.empty() || resolved.front() != '/'); ++it) {
      if (it->empty()) continue;
      resolved = resolved.empty() ? *it : *it + "/" + resolved;
    }
    // Still relative after all parts, so the working directory goes in front. The error_code
    // overload keeps a failed lookup from throwing.
    if (resolved.empty() || resolved.front() != '/') {
      std::error_code error;
      const std::string cwd = fs::current_path(error).generic_string();
      resolved = resolved.empty() ? cwd : cwd + "/" + resolved;
    }
    call.resolve(normalized(resolved));
  };
}

}  // namespace vellomira::shell
