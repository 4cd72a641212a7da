/*
 * Pins the exact text of the command lines that start an installer. Single arguments are quoted or
 * escaped first, the parameter builders arrange them by install mode, and join_parameters puts
 * spaces between them. Splitting serves as the inverse that shows quoting loses nothing.
 */
#include <gtest/gtest.h>

#include "updater/windows_command_line.h"

namespace vellomira::updater {
namespace {

TEST(WindowsCommandLine, QuotesSetupArguments) {
  struct Case { const char* arg; const char* quoted; };
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"/flag", "\"/flag\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "a\\\\\\\"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.arg), c.quoted) << c.arg;
}

TEST(WindowsCommandLine, SplittingUndoesQuoting) {
  const std::vector<std::string> args = {"plain", "", "two words", "/flag", "C:\\my dir\\", "say \"hi\"", "a\\\"b",
                                         "end\\"};
  std::vector<std::string> quoted;
  for (const auto& a : args) quoted.push_back(quote_windows_argument(a));
  EXPECT_EQ(split_windows_command_line(join_parameters(quoted)), args);
  // A run of spaces and tabs counts as one separator, and a quoted empty string still yields an
  // argument.
  EXPECT_EQ(split_windows_command_line("  a   \"b c\"\t\"\" "), (std::vector<std::string>{"a", "b c", ""}));
}

TEST(WindowsCommandLine, EscapesLaunchAppArguments) {
  struct Case { const char* arg; const char* escaped; };
  // These arguments end up inside the quoted LAUNCHAPPARGS value, so each enclosing quote is
  // written twice and a quote within the argument four times. For an argument with a leading dash
  // only the part after "=" is wrapped; no-dash=a b is wrapped whole.
  const Case cases[] = {
      {"", "\"\"\"\""},
      {"plain", "plain"},
      {"--flag=value", "--flag=value"},
      {"two words", "\"\"two words\"\""},
      {"say\"hi", "\"\"say\"\"\"\"hi\"\""},
      {"--name=a b", "--name=\"\"a b\"\""},
      {"-x=\"q\"", "-x=\"\"\"\"\"\"q\"\"\"\"\"\""},
      {"no-dash=a b", "\"\"no-dash=a b\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_launch_app_argument(c.arg), c.escaped) << c.arg;
}

TEST(WindowsCommandLine, SetupParametersPerInstallMode) {
  const std::vector<std::string> process = {"C:\\Program Files\\Vellomira\\vellomira.exe", "--page", "a b"};
  const std::vector<std::string> extra = {"/D=C:\\x"};
  struct Case { InstallMode mode; const char* line; };
  // The first element of process, the program itself, is left out. The extra arguments come last
  // and unquoted, even with a leading "/".
  const Case cases[] = {
      {InstallMode::Passive, "/P /R /UPDATE /ARGS --page \"a b\" /D=C:\\x"},
      {InstallMode::Quiet, "/S /R /UPDATE /ARGS --page \"a b\" /D=C:\\x"},
      {InstallMode::BasicUi, "/UPDATE /ARGS --page \"a b\" /D=C:\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_parameters(setup_parameters(c.mode, process, extra)), c.line);
  // An empty process list is accepted, and /ARGS is still written.
  EXPECT_EQ(join_parameters(setup_parameters(InstallMode::Passive, {}, {})), "/P /R /UPDATE /ARGS");
}

TEST(WindowsCommandLine, MsiParametersPerInstallMode) {
  const std::vector<std::string> process = {"vellomira.exe", "--page=x y", "plain"};
  const std::string package = "C:\\Users\\Jo Ann\\AppData\\Local\\Temp\\V\\Vellomira-31.37.0-installer.msi";
  struct Case { InstallMode mode; std::string line; };
  const std::string tail = " /promptrestart /l*v log.txt AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--page=\"\"x y\"\" plain\"";
  // The extra arguments stand between /promptrestart and the properties, and --page=x y becomes
  // --page=""x y"" within LAUNCHAPPARGS.
  const Case cases[] = {
      {InstallMode::Passive, "/i \"" + package + "\" /passive" + tail},
      {InstallMode::Quiet, "/i \"" + package + "\" /quiet" + tail},
      {InstallMode::BasicUi, "/i \"" + package + "\" /qb+" + tail},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join_parameters(msi_parameters(c.mode, package, process, {"/l*v", "log.txt"})), c.line);
  // The package path is quoted even without a space, and a process with no arguments leaves
  // LAUNCHAPPARGS empty but present.
  EXPECT_EQ(join_parameters(msi_parameters(InstallMode::Passive, "p.msi", {"vellomira"}, {})),
            "/i \"p.msi\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");
  // A known system root gives the full path; without one the bare program name is used.
  EXPECT_EQ(msiexec_program(std::string("C:\\Windows")), "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msiexec_program(std::nullopt), "msiexec.exe");
}

}  // namespace
}  // namespace vellomira::updater
