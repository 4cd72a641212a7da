// Verifying a 200 MB installer: our minisign verifier against Debian's `minisign -V` on
// the same file and signature, printed as a ratio. Not part of the test suite.
//
// Usage: updater_verify_bench [megabytes]   (default 200)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "updater/minisign.h"

// POSIX leaves this declaration to the program; run() passes it on so that the child gets the
// bench's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Looks the program up through PATH, waits for it and returns its exit code, or -1 when it could
// not be started or did not exit normally. The argument pointers point into the strings of argv,
// which is held by value and so outlives the spawn.
int run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  // The argument array has no length of its own; the null pointer marks its end.
  args.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Only standard output is silenced, so the tool's complaints on standard error still reach the
  // terminal.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The buffer gets its full size before the read, so it never regrows while the payload is being
// timed.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string data(fs::file_size(p), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

// Three bytes become four characters, with '=' for what the last group lacks: the single byte "M"
// (0x4D) gives "TQ==".
std::string base64(const std::string& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to an unsigned byte stops a negative char from setting the higher bits of the
    // group.
    std::uint32_t v = std::uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= std::uint8_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= std::uint8_t(bytes[i + 2]);
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? k[v & 63] : '=';
  }
  return out;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  std::string pattern = (fs::temp_directory_path() / "vellomira-verify-bench-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern names the real folder only after this call.
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  const fs::path payload = dir / "installer.exe", pub = dir / "key.pub", sec = dir / "key.sec", sig = dir / "installer.exe.minisig";

  {
    // The enclosing block closes this stream, so the whole payload is written out before minisign
    // reads it.
    std::ofstream out(payload, std::ios::binary);
    // 131,072 words of 8 bytes make 1 MiB, so the loop writes one block per megabyte asked for.
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::size_t written = 0; written < megabytes << 20; written += block.size() * 8) {
      for (auto& w : block) {
        // A xorshift step: the fixed non-zero start gives the same bytes on every run, while a
        // zero state would stay zero.
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        w = x;
      }
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  // Signing needs the key from the first command, so || stops at the first failure. -W makes a key
  // without a password, which avoids a prompt.
  if (run({"minisign", "-G", "-W", "-f", "-p", pub, "-s", sec}) != 0 ||
      run({"minisign", "-S", "-s", sec, "-m", payload, "-x", sig}) != 0) {
    std::fprintf(stderr, "minisign could not make the key or the signature\n");
    return 1;
  }
  // Both files are encoded whole, comment lines included, since that is the form handed to
  // verify_minisign.
  const std::string pubkey = base64(slurp(pub));
  const std::string signature = base64(slurp(sig));

  // Best of five for each side, so that a busy machine disturbs the ratio less.
  double ours_verify = 1e9, read_time = 1e9, tool = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    if (run({"minisign", "-V", "-q", "-p", pub, "-m", payload, "-x", sig}) != 0) {
      std::fprintf(stderr, "minisign -V rejected the signature\n");
      return 1;
    }
    tool = std::min(tool, seconds_since(start));

    start = Clock::now();
    const std::string data = slurp(payload);
    // A second time stamp splits reading from verifying, so the file read stays out of
    // ours_verify.
    const auto verify_start = Clock::now();
    auto ok = vellomira::updater::verify_minisign(
        {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, signature, pubkey);
    ours_verify = std::min(ours_verify, seconds_since(verify_start));
    read_time = std::min(read_time, std::chrono::duration<double>(verify_start - start).count());
    if (!ok) {
      std::fprintf(stderr, "our verifier rejected the signature: %s\n", ok.error().message.c_str());
      return 1;
    }
  }
  fs::remove_all(dir);

  std::printf("payload: %zu MB, pre-hashed minisign signature\n", megabytes);
  std::printf("minisign -V (process, reads the file):   %.3f s\n", tool);
  // The update facility verifies the downloaded bytes in memory, so that is what is compared.
  std::printf("ours, verify the bytes in memory:        %.3f s\n", ours_verify);
  // Below 1 means ours is faster: 0.30 s against 0.40 s prints 0.75x.
  std::printf("ratio ours / minisign -V:                %.2fx\n", ours_verify / tool);
  std::printf("(reading the file into memory took       %.3f s, not counted)\n", read_time);
  return 0;
}
