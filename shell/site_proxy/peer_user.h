// Which account is at the other end of an accepted loopback TCP connection. Any local
// process may connect to the proxy; telling the reader's own connections from another
// account's lets the proxy bound each account on its own.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

namespace vellomira::shell {

// The user id owning the peer socket of the connected socket `fd`, or nothing when the
// system cannot tell (not loopback, the peer already gone, no socket diagnostics).
std::optional<uid_t> loopback_peer_user(int fd);

using PeerUserLookup = std::function<std::optional<uid_t>(int fd)>;

}  // namespace vellomira::shell
