/*
 * Gives the updater tests real peers by running external programs and exchanging files with them.
 * Certificates, minisign keys and signatures are made through run_command, and a step that fails
 * puts the command's merged output in the test failure. TestServer starts a node child process and
 * then works with it through a shared folder: routes go in as routes.json, and the server's logs
 * are read back as one JSON value per line. Set the routes before making the requests to be
 * inspected, because set_routes also deletes those logs.
 */
#include "tests/updater/support/test_support.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>

#include "common/read_file.h"
#include "updater/minisign.h"

namespace vellomira::updater::testing {
// An exception becomes a test failure instead of leaving this function; the caller then gets the
// defaults, exit code -1 and no output, so its own check for 0 fails too.
CommandResult run_command(const std::vector<std::string>& argv) {
  CommandResult result;
  try {
    using namespace test_support;
    const auto finished = run_process(argv, ProcessOptions().errors(ErrorStream::to_stdout));
    // The code is optional: a process that ended without an exit code is reported as -1, which
    // cannot be mistaken for success.
    result.exit_code = finished.status.code.value_or(-1);
    result.output = finished.output.out;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  return result;
}

std::string read_file(const fs::path& path) {
  // The qualified name picks the reader of the enclosing namespace; an unqualified one would find
  // this function itself.
  auto bytes = vellomira::read_file(path);
  return bytes ? std::move(bytes).value() : std::string();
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
    // The casts matter where char is signed: a byte from 0x80 up would otherwise turn negative and
    // its sign bits would overwrite the neighbouring bytes.
    std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
    // Takes the 24 bits six at a time from the top: "Man" is 0x4D616E, which gives 19, 22, 5, 46
    // and so "TWFu".
    for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
  }
  // One or two bytes may be left over. They go at the top of the 24 bits with zeros below, and "="
  // fills the output to four characters: "M" gives 19, 16 and "TQ==".
  if (bytes.size() - i == 1) {
    std::uint32_t v = std::uint8_t(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    // Two bytes fill 16 bits, so three characters are needed: "Ma" gives 19, 22, 4 and "TWE=".
    std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Builds the archive as a file in a temporary folder and returns its bytes, read before the folder
// object goes out of scope. Entry names must not be empty, since the last character is examined.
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
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
    // entries must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    // With ZIP_FL_OVERWRITE a repeated file name replaces the earlier entry instead of failing.
    EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
  }
  // The archive is written to disk here, so the file can be read only after this call.
  EXPECT_EQ(zip_close(z), 0);
  return read_file(path);
}

void make_test_certificates(const fs::path& dir) {
  auto run = [](const std::vector<std::string>& argv) {
    auto r = run_command(argv);
    // ASSERT_EQ returns from the lambda alone: a failed command is recorded, and the commands
    // after it still run.
    ASSERT_EQ(r.exit_code, 0) << argv[0] << " " << argv[1] << ": " << r.output;
  };
  const std::string d = dir.string() + "/";
  const std::vector<std::string> ec_key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The authority comes first because its key and certificate sign both certificates made in the
  // loop.
  run(with(with({"openssl", "req", "-x509"}, ec_key),
           {"-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Vellomira Test Authority",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
  for (const auto& [name, san] : {std::pair<std::string, std::string>{"good", "DNS:localhost,IP:127.0.0.1"},
                                  {"wrong", "DNS:wrong.example"}}) {
    // The extensions are passed in a file at signing time, as "openssl x509 -req" does not take
    // them from the request by default.
    write_file(dir / (name + ".ext"),
               "subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run(with(with({"openssl", "req"}, ec_key),
             {"-keyout", d + name + ".key", "-out", d + name + ".csr", "-subj", "/CN=" + name}));
    run({"openssl", "x509", "-req", "-in", d + name + ".csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-out", d + name + ".pem", "-days", "2", "-extfile", d + name + ".ext"});
  }
  // This one has the right names but is signed with its own key, so what it lacks is a chain to
  // the test authority.
  run(with(with({"openssl", "req", "-x509"}, ec_key),
           {"-keyout", d + "self.key", "-out", d + "self.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
            "subjectAltName=DNS:localhost,IP:127.0.0.1"}));
}

MinisignKey::MinisignKey(const fs::path& dir) : dir_(dir) {
  fs::create_directories(dir);
  // -W makes a key without a password, so sign() needs no prompt; -f replaces a key pair already
  // in the folder.
  auto r = run_command({"minisign", "-G", "-W", "-f", "-p", (dir / "key.pub").string(), "-s", (dir / "key.sec").string()});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  pubkey_base64_ = base64(read_file(dir / "key.pub"));
}

// The signature is written to the key's folder, not beside the signed file. The two suffixes keep
// a legacy and a default signature of one file apart, while signing another file of the same name
// replaces the earlier signature.
std::string MinisignKey::sign(const fs::path& file, bool legacy) const {
  const fs::path sig = dir_ / (file.filename().string() + (legacy ? ".legacy.sig" : ".sig"));
  std::vector<std::string> argv = {"minisign", "-S", "-s", (dir_ / "key.sec").string(), "-m", file.string(),
                                   "-x", sig.string(), "-t", "vellomira test release"};
  if (legacy) argv.push_back("-l");
  auto r = run_command(argv);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return read_file(sig);
}

TestServer::TestServer(const fs::path& dir)
    : dir_(dir),
      // It serves until its standard input closes; its errors go to the test's own output.
      server_(std::make_unique<test_support::ChildProcess>(
          std::vector<std::string>{"node", VELLOMIRA_UPDATER_TEST_SERVER, dir.string()},
          test_support::ProcessOptions().errors(test_support::ErrorStream::inherit).stdin_as_pipe())) {
  // The server's first line must be a JSON object that maps port names to numbers; the port
  // getters look names up with at(), which throws if one is absent.
  ports_ = nlohmann::json::parse(server_->read_line());
}

TestServer::~TestServer() = default;

// The path is appended as it stands, so it must begin with "/".
std::string TestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(good_port()) + path;
}

void TestServer::set_routes(const nlohmann::json& routes) {
  const fs::path tmp = dir_ / "routes.json.tmp";
  write_file(tmp, routes.dump());
  // The rename swaps the finished file in at one stroke, so a reader of routes.json finds either
  // the old routes or the new ones, never half a file.
  fs::rename(tmp, dir_ / "routes.json");
  std::error_code ec;
  fs::remove(dir_ / "requests.jsonl", ec);
  fs::remove(dir_ / "proxy.jsonl", ec);
  fs::remove(dir_ / "closed.jsonl", ec);
}

// A log that does not exist yet gives an empty list. Parsing throws on an incomplete line, so call
// this once the requests of interest have been logged.
std::vector<nlohmann::json> TestServer::requests() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir_ / "requests.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> TestServer::closed_early() const {
  std::vector<std::string> out;
  std::ifstream in(dir_ / "closed.jsonl");
  for (std::string line; std::getline(in, line);) {
    // Read while the server may be writing: a line not yet complete is skipped.
    auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (entry.is_object() && entry.contains("url")) out.push_back(entry["url"]);
  }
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
  // Port 0 lets the kernel pick a free port, which getsockname then reads back into addr.
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // The socket was bound but never set to listen, and closing it gives the port back.
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace vellomira::updater::testing
