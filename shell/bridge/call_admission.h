// The decision on a page's call made before its text is read: from the window, the web
// view, the caller's address, the command name and the text's length, all of which the
// forwarder sends beside the call. Nothing here parses the call itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/app_context.h"

namespace vellomira::shell {

// Pages keep a handful of calls open at a time (start-up asks about a dozen things at once);
// 32 is ample for them and keeps what a flooding page holds in the reader small.
inline constexpr std::size_t kMaxCallsInFlight = 32;
// Calls up to this size are read on the UI thread; larger ones (only a word-list import
// is that large) are read on a worker, one at a time per page.
inline constexpr std::size_t kInlineCallBytes = 64 << 10;
// No command name is near this long; the forwarder sends none longer.
inline constexpr std::size_t kMaxCommandNameBytes = 256;
// Longer addresses (data: frames) are never granted anything.
inline constexpr std::size_t kMaxCallerAddressBytes = 8 << 10;

// The largest call text `command_key` takes. The pages' path calls carry one or two paths
// (at most PATH_MAX, 4 KiB, each); a word-list import carries a whole file; every other call
// is a few hundred bytes, and 64 KiB leaves room for long words and sentences.
std::size_t max_call_bytes(std::string_view command_key);

// What the forwarder sends beside the call's text.
struct CallHeader {
  std::string_view command;
  std::string_view caller_url;
  std::size_t call_length = 0;  // the call text's length as the page counts it (UTF-16 units)
};

// What the page already has open.
struct PageLoad {
  std::size_t in_flight = 0;
  bool large_in_flight = false;
};

struct Admission {
  bool admitted = false;
  bool large = false;    // read off the UI thread
  std::string refusal;   // when not admitted: the rejection text
};

Admission admit_call(const CommandPermissions* permissions, std::string_view app_origin,
                     std::string_view window_label, std::string_view webview_label, const CallHeader& header,
                     PageLoad load);

std::string too_many_calls_message();
std::string large_call_busy_message();

}  // namespace vellomira::shell
