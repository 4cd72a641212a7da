// Linux: the kernel's socket diagnostics (sock_diag) look up the peer socket by its exact
// address pair and report its owner; no listing of every socket is needed.
#include "shell/site_proxy/peer_user.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace vellomira::shell {

std::optional<uid_t> loopback_peer_user(int fd) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_size = sizeof local;
  socklen_t peer_size = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 || local.ss_family != peer.ss_family) {
    return std::nullopt;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  query.header.nlmsg_flags = NLM_F_REQUEST;  // one socket, found by its exact address pair
  query.request.sdiag_family = static_cast<__u8>(peer.ss_family);
  query.request.sdiag_protocol = IPPROTO_TCP;
  query.request.idiag_states = ~0U;
  query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  // The peer's socket: its source is our peer address, its destination our own.
  if (peer.ss_family == AF_INET) {
    const auto& from = reinterpret_cast<const sockaddr_in&>(peer);
    const auto& to = reinterpret_cast<const sockaddr_in&>(local);
    query.request.id.idiag_sport = from.sin_port;
    query.request.id.idiag_dport = to.sin_port;
    std::memcpy(query.request.id.idiag_src, &from.sin_addr, sizeof from.sin_addr);
    std::memcpy(query.request.id.idiag_dst, &to.sin_addr, sizeof to.sin_addr);
  } else if (peer.ss_family == AF_INET6) {
    const auto& from = reinterpret_cast<const sockaddr_in6&>(peer);
    const auto& to = reinterpret_cast<const sockaddr_in6&>(local);
    query.request.id.idiag_sport = from.sin6_port;
    query.request.id.idiag_dport = to.sin6_port;
    std::memcpy(query.request.id.idiag_src, &from.sin6_addr, sizeof from.sin6_addr);
    std::memcpy(query.request.id.idiag_dst, &to.sin6_addr, sizeof to.sin6_addr);
  } else {
    return std::nullopt;
  }

  const int diag = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diag < 0) return std::nullopt;
  const timeval wait{1, 0};  // the kernel answers at once; never hang a server thread on it
  setsockopt(diag, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<uid_t> user;
  if (sendto(diag, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof query)) {
    alignas(nlmsghdr) char answer[1024];
    const ssize_t got = recv(diag, answer, sizeof answer, 0);
    const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
    if (got > 0 && NLMSG_OK(reply, static_cast<unsigned>(got)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
      user = found->idiag_uid;
    }
  }
  close(diag);
  return user;
}

}  // namespace vellomira::shell
