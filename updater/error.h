#pragma once
// Failures of the update facility are values: a kind for callers that branch on it,
// and the exact message that is logged or handed to the page.

#include <string>
#include <utility>

#include "common/result.h"

namespace vellomira::updater {

enum class ErrorKind {
  NoEndpoints,            // "Updater does not have any endpoints set."
  InsecureEndpoint,       // endpoint scheme is not https
  InsecureDownload,       // a download address, or a redirect of it, that is not https
  Cancelled,              // the download's owner cancelled it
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
  FolderUnknown,          // the system does not say where a user folder is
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

template <class T>
using Expected = vellomira::Result<T, Error>;

using Status = Expected<void>;

}  // namespace vellomira::updater
