/*
 * Builds parameter lists for a setup program and for msiexec, and splits a command line back into
 * arguments. Both builders skip the first process argument and escape the others by different
 * rules, since one set is read as plain arguments and the other from inside a quoted property.
 * Installer arguments go in as given, and join_parameters only puts spaces between items, so
 * anything that needs quotes must have them before it gets there.
 */
#include "updater/windows_command_line.h"

namespace vellomira::updater {

std::string quote_windows_argument(std::string_view arg) {
  const bool quote = arg.empty() || arg.find_first_of(" \t/") != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // The backslashes counted are already in `out`, so adding n + 1 makes 2n + 1: one backslash
      // before a quote becomes three.
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out += c;
  }
  if (quote) {
    // Undoubled, a final backslash would escape the closing quote and the argument would run on
    // into the next.
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

std::string escape_launch_app_argument(std::string_view arg) {
  // Inside the quoted property a doubled quote stands for one, so these four leave a pair, which
  // is an empty argument.
  if (arg.empty()) return "\"\"\"\"";
  if (arg.find_first_of(" \"") == std::string_view::npos) return std::string(arg);
  std::string escaped;
  for (char c : arg) {
    if (c == '"') escaped += "\"\"\"\"";
    else escaped += c;
  }
  // For an option with a value only the value is wrapped: `--name=a b` becomes `--name=""a b""`,
  // while `a b` is wrapped whole.
  std::size_t split = 0;
  if (arg.front() == '-') {
    if (std::size_t eq = escaped.find('='); eq != std::string::npos) split = eq + 1;
  }
  return escaped.substr(0, split) + "\"\"" + escaped.substr(split) + "\"\"";
}

std::vector<std::string> setup_parameters(InstallMode mode, const std::vector<std::string>& process_args,
                                          const std::vector<std::string>& installer_args) {
  std::vector<std::string> out;
  if (mode == InstallMode::Passive) out = {"/P", "/R"};
  else if (mode == InstallMode::Quiet) out = {"/S", "/R"};
  out.push_back("/UPDATE");
  out.push_back("/ARGS");
  for (std::size_t i = 1; i < process_args.size(); ++i) out.push_back(quote_windows_argument(process_args[i]));
  out.insert(out.end(), installer_args.begin(), installer_args.end());
  return out;
}

std::vector<std::string> msi_parameters(InstallMode mode, const std::string& package_path,
                                        const std::vector<std::string>& process_args,
                                        const std::vector<std::string>& installer_args) {
  // The package path is quoted: the temporary folder commonly lies under a user folder
  // whose name holds spaces, which msiexec would otherwise split.
  std::vector<std::string> out = {"/i", "\"" + package_path + "\""};
  out.push_back(mode == InstallMode::Passive ? "/passive" : mode == InstallMode::Quiet ? "/quiet" : "/qb+");
  out.push_back("/promptrestart");
  out.insert(out.end(), installer_args.begin(), installer_args.end());
  out.push_back("AUTOLAUNCHAPP=True");
  std::string launch;
  for (std::size_t i = 1; i < process_args.size(); ++i) {
    if (i > 1) launch += ' ';
    launch += escape_launch_app_argument(process_args[i]);
  }
  // These outer quotes are the reason escape_launch_app_argument doubles its own. With no
  // arguments to pass on, the property is set to an empty value.
  out.push_back("LAUNCHAPPARGS=\"" + launch + "\"");
  return out;
}

std::string msiexec_program(const std::optional<std::string>& system_root) {
  if (!system_root) return "msiexec.exe";
  return *system_root + "\\System32\\msiexec.exe";
}

std::string join_parameters(const std::vector<std::string>& parameters) {
  std::string out;
  for (const auto& p : parameters) {
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false, quoted = false;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      // `in_arg` decides, not the text collected, so a bare pair of quotes still yields an empty
      // argument while a run of spaces yields none.
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
      ++i;
      continue;
    }
    in_arg = true;
    if (c == '\\') {
      std::size_t n = 0;
      while (i < line.size() && line[i] == '\\') ++n, ++i;
      // Backslashes are special only before a quote: three and a quote give one backslash and a
      // literal quote. After an even count the quote is left for the next turn, which opens or
      // closes quoting.
      if (i < line.size() && line[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';  // "" inside quotes is a literal quote
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  // An unclosed quote is no error; the last argument then runs to the end of the line.
  if (in_arg) args.push_back(std::move(current));
  return args;
}

}  // namespace vellomira::updater
