/*
 * Replaces a file in a fixed order: write, flush, close, rename, folder flush. A failure up to the
 * rename removes the temporary and leaves the target as it was; a failed folder flush is also an
 * error, though the new bytes are already in place by then.
 */
#include "common/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace vellomira {

namespace fs = std::filesystem;

namespace {

std::string reason() { return std::strerror(errno); }

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // Interrupted before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return Error{reason()};
    }
    // write may take only part: if 6 of 10 bytes went out, the last 4 follow in the next turn.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> write_file_durably(const fs::path& path, std::string_view bytes) {
  // Process id and a counter: two writers, in this process or another, never share a temporary.
  static std::atomic<unsigned long> counter{0};
  // Staying in the target's folder keeps the rename within one directory.
  const fs::path temporary =
      path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error{"cannot write " + path.string() + ": " + reason()};
  Result<void> written = write_all(fd, bytes);
  if (written && ::fsync(fd) != 0) written = Error{reason()};
  // Closes even after a failure, but keeps the first error.
  if (::close(fd) != 0 && written) written = Error{reason()};
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = Error{reason()};
  if (!written) {
    ::unlink(temporary.c_str());
    return Error{"cannot write " + path.string() + ": " + written.error().message};
  }
  // The rename lives in the folder's own blocks.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Error{"cannot flush folder " + folder.string() + ": " + reason()};
  const bool flushed = ::fsync(dir) == 0;
  // Read before close, which may change errno.
  const std::string why = flushed ? "" : reason();
  ::close(dir);
  if (!flushed) return Error{"cannot flush folder " + folder.string() + ": " + why};
  return {};
}

}  // namespace vellomira
