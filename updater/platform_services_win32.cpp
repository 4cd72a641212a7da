// Platform services on Windows.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "updater/platform_services.h"

namespace vellomira::updater {
namespace {

// Converts in two calls: the first, given no output buffer, returns the number of UTF-16 units
// needed, and the second fills a string of exactly that size. The length is passed explicitly, so
// no terminator is counted or written. Empty text returns early because the API treats a length of
// 0 as an error.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The reverse of widen, with the same sizing call. The last two arguments must stay null, since
// the API refuses a default character for CP_UTF8.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string last_error_message(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
  // argument, hence the cast of a pointer to a pointer; LocalFree releases it. IGNORE_INSERTS
  // leaves placeholders such as %1 alone, as no arguments are supplied for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : L"unknown error";
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return narrow(text);
}

class Win32PlatformServices final : public PlatformServices {
 public:
  Expected<std::filesystem::path> desktop_folder() override {
    PWSTR path = nullptr;
    // KF_FLAG_CREATE: a profile without a Desktop folder gets one, as the shell would make it.
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_CREATE, nullptr, &path);
    if (FAILED(hr)) {
      if (path) CoTaskMemFree(path);
      return make_error(ErrorKind::FolderUnknown, last_error_message(static_cast<DWORD>(hr)));
    }
    // The string belongs to this function, so it is copied into the path before CoTaskMemFree
    // releases it.
    std::filesystem::path out(path);
    CoTaskMemFree(path);
    return out;
  }

  Expected<std::filesystem::path> temp_folder() override {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // A buffer that is too small makes the call return the size it needs, terminator included; on
    // success it returns the length without the terminator. A result above the buffer size
    // therefore means one more try.
    if (n > buffer.size()) {
      buffer.resize(n + 1);
      n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (n == 0) return make_error(ErrorKind::Io, last_error_message(GetLastError()));
    return std::filesystem::path(std::wstring(buffer.data(), n));
  }

  std::optional<std::string> environment_variable(const std::string& name) override {
    const std::wstring wname = widen(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    // The sizing call counts the terminator and the second call does not. A variable set to
    // nothing thus gives 1 and then 0, and comes back as an empty string, while an unset one gave
    // 0 above.
    std::vector<wchar_t> buffer(n);
    n = GetEnvironmentVariableW(wname.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    return narrow(std::wstring(buffer.data(), n));
  }

  Status shell_open(const std::filesystem::path& program, const std::string& parameters) override {
    const std::wstring wparams = widen(parameters);
    const auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", program.c_str(), wparams.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32.
    if (started <= 32) return make_error(ErrorKind::Io, "cannot start " + program.string());
    return {};
  }

  void exit_process(int status) override { ExitProcess(static_cast<UINT>(status)); }
};

}  // namespace

std::shared_ptr<PlatformServices> make_system_platform_services() { return std::make_shared<Win32PlatformServices>(); }

Expected<std::filesystem::path> current_executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return make_error(ErrorKind::Io, last_error_message(GetLastError()));
    // A truncated path fills the buffer and returns its full size, so only a smaller result is
    // complete. Otherwise the buffer doubles, from 260 to 520 units and so on.
    if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vellomira::updater
