#pragma once
// Failures of the update facility are values: a kind for callers that branch on it,
// and the exact message that is logged or handed to the page.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vellomira::updater {

enum class ErrorKind {
  NoEndpoints,            // "Updater does not have any endpoints set."
  InsecureEndpoint,       // endpoint scheme is not https
  ExtractPathUnknown,     // executable path has no parent folder
  ReleaseNotFound,        // every endpoint answered outside 200-299
  Settings,               // the updater settings object is malformed
  Url,                    // URL parser's own message
  Http,                   // HTTP client's own message (transport, TLS, time-out, proxy)
  Json,                   // JSON reader's own message
  Manifest,               // the manifest could not be read as an update manifest
  TargetNotFound,         // platform key missing from `platforms`
  TargetsNotFound,        // none of the fallback platform keys found
  DownloadStatus,         // download answered outside 200-299
  Base64,                 // base64 decoder's own message
  SignatureNotUtf8,       // decoded signature text is not UTF-8
  Minisign,               // signature faults
  BinaryFormat,           // payload neither ZIP, program nor package
  BinaryNotInArchive,     // ZIP without .exe/.msi
  Zip,                    // ZIP reader's own message (and unsafe entry names)
  Io,                     // file system's own message
  Version,                // semantic-version parser's own message
  Date,                   // RFC 3339 parser's own message
  DateFormat,             // "Failed to format date"
};

struct Error {
  ErrorKind kind;
  std::string message;

  bool operator==(const Error&) const = default;
};

inline Error make_error(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

// Hand-written because std::expected needs C++23 and the rest of the tree is C++20.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Expected<void>;

}  // namespace vellomira::updater
