#include "tests/updater/support/test_support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "updater/minisign.h"

extern char** environ;

namespace vellomira::updater::testing {
namespace {

pid_t spawn(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  return pid;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vellomira-updater-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

CommandResult run_command(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  int devnull = open("/dev/null", O_RDONLY);
  pid_t pid = spawn(argv, devnull, out[1]);
  close(devnull);
  close(out[1]);
  CommandResult result;
  if (pid < 0) {
    close(out[0]);
    ADD_FAILURE() << "could not start " << argv[0];
    return result;
  }
  result.output = read_all(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string base64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
  }
  if (bytes.size() - i == 1) {
    std::uint32_t v = std::uint8_t(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  TempDir dir;
  const fs::path path = dir.path() / "a.zip";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : entries) {
    if (name.back() == '/') {
      EXPECT_GE(zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << name;
      continue;
    }
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
  }
  EXPECT_EQ(zip_close(z), 0);
  return read_file(path);
}

void make_test_certificates(const fs::path& dir) {
  auto run = [](const std::vector<std::string>& argv) {
    auto r = run_command(argv);
    ASSERT_EQ(r.exit_code, 0) << argv[0] << " " << argv[1] << ": " << r.output;
  };
  const std::string d = dir.string() + "/";
  const std::vector<std::string> ec_key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  run(with(with({"openssl", "req", "-x509"}, ec_key),
           {"-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Vellomira Test Authority",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
  for (const auto& [name, san] : {std::pair<std::string, std::string>{"good", "DNS:localhost,IP:127.0.0.1"},
                                  {"wrong", "DNS:wrong.example"}}) {
    write_file(dir / (name + ".ext"),
               "subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run(with(with({"openssl", "req"}, ec_key),
             {"-keyout", d + name + ".key", "-out", d + name + ".csr", "-subj", "/CN=" + name}));
    run({"openssl", "x509", "-req", "-in", d + name + ".csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-out", d + name + ".pem", "-days", "2", "-extfile", d + name + ".ext"});
  }
  run(with(with({"openssl", "req", "-x509"}, ec_key),
           {"-keyout", d + "self.key", "-out", d + "self.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
            "subjectAltName=DNS:localhost,IP:127.0.0.1"}));
}

MinisignKey::MinisignKey(const fs::path& dir) : dir_(dir) {
  fs::create_directories(dir);
  auto r = run_command({"minisign", "-G", "-W", "-f", "-p", (dir / "key.pub").string(), "-s", (dir / "key.sec").string()});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  pubkey_base64_ = base64(read_file(dir / "key.pub"));
}

std::string MinisignKey::sign(const fs::path& file, bool legacy) const {
  const fs::path sig = dir_ / (file.filename().string() + (legacy ? ".legacy.sig" : ".sig"));
  std::vector<std::string> argv = {"minisign", "-S", "-s", (dir_ / "key.sec").string(), "-m", file.string(),
                                   "-x", sig.string(), "-t", "vellomira test release"};
  if (legacy) argv.push_back("-l");
  auto r = run_command(argv);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return read_file(sig);
}

TestServer::TestServer(const fs::path& dir) : dir_(dir) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = spawn({"node", VELLOMIRA_UPDATER_TEST_SERVER, dir.string()}, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  stdin_fd_ = in[1];
  if (pid_ < 0) throw std::runtime_error("could not start node");
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  ports_ = nlohmann::json::parse(line);
}

TestServer::~TestServer() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
}

std::string TestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(good_port()) + path;
}

void TestServer::set_routes(const nlohmann::json& routes) {
  const fs::path tmp = dir_ / "routes.json.tmp";
  write_file(tmp, routes.dump());
  fs::rename(tmp, dir_ / "routes.json");
  std::error_code ec;
  fs::remove(dir_ / "requests.jsonl", ec);
  fs::remove(dir_ / "proxy.jsonl", ec);
}

std::vector<nlohmann::json> TestServer::requests() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir_ / "requests.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> TestServer::proxy_targets() const {
  std::vector<std::string> out;
  std::ifstream in(dir_ / "proxy.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["target"]);
  return out;
}

int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace vellomira::updater::testing
