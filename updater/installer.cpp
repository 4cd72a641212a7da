/*
 * Turns the bytes of an update payload into installer files on disk. The leading bytes tell
 * whether the payload is an archive, a setup program or a package; an archive is unpacked into a
 * folder, whose top level is then searched for the installer, while a single installer is written
 * out directly. Failures come back as Error values, with file-system and libzip messages passed
 * on. The functions share no state of their own, so the caller carries the payload kind and the
 * folder from one step to the next.
 */
#include "updater/installer.h"

#include "updater/installer_internal.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "updater/zip_library.h"

namespace vellomira::updater {
namespace {

namespace fs = std::filesystem;

Error io_error(const std::error_code& ec) { return make_error(ErrorKind::Io, ec.message()); }

// Absolute names, drive letters and ".." components would leave the folder.
bool entry_name_is_safe(std::string_view name) {
  // Refusing an empty name here also lets extract_zip look at the last character of a name without
  // a length check.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Both separators split the name, since extraction later turns backslashes into slashes. Only a
  // whole component counts: "a/../b" is refused at its second component, while "a..b" passes. A
  // trailing separator just gives one last empty component.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

Status write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.string().c_str(), "wb"), &std::fclose);
  if (!file) return io_error(std::error_code(errno, std::generic_category()));
  // An empty span skips fwrite and leaves an empty file, which counts as success.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return io_error(std::error_code(errno, std::generic_category()));
  // Buffered bytes may reach the disk only at close, so a full disk can first show here. Releasing
  // the pointer beforehand keeps its deleter from closing the file a second time.
  if (std::fclose(file.release()) != 0) return io_error(std::error_code(errno, std::generic_category()));
  return {};
}

// Reads to the real end of the entry's data; a size that disagrees with the directory is an error.
Status copy_entry(const ZipLibrary& zip, zip_file_t* entry, const zip_stat_t& st, const fs::path& target,
                  std::span<std::uint8_t> chunk) {
  std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(target.string().c_str(), "wb"), &std::fclose);
  if (!out) return io_error(std::error_code(errno, std::generic_category()));
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t read = zip.fread(entry, chunk.data(), chunk.size());
    if (read < 0) return make_error(ErrorKind::Zip, zip.error_strerror(zip.file_get_error(entry)));
    if (read == 0) break;
    total += static_cast<zip_uint64_t>(read);
    // Stops before the surplus chunk is written. With a declared size of 10 and 12 bytes read,
    // total is 12, the loop ends and the comparison below reports the mismatch. An entry that ends
    // early, say at 8, fails the same comparison. Without a declared size, any length is accepted.
    if ((st.valid & ZIP_STAT_SIZE) && total > st.size) break;
    if (std::fwrite(chunk.data(), 1, static_cast<std::size_t>(read), out.get()) != static_cast<std::size_t>(read))
      return io_error(std::error_code(errno, std::generic_category()));
  }
  if ((st.valid & ZIP_STAT_SIZE) && total != st.size)
    return make_error(ErrorKind::Zip, "the archive entry `" + std::string(st.name) + "` is not the size its directory declares");
  if (std::fclose(out.release()) != 0) return io_error(std::error_code(errno, std::generic_category()));
  return {};
}

}  // namespace

Expected<PayloadKind> detect_payload_kind(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> prefix) {
    // The size test comes first so that a payload shorter than the prefix is never read past its
    // end.
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
  };
  if (starts({0x50, 0x4B, 0x03, 0x04}) || starts({0x50, 0x4B, 0x05, 0x06}) || starts({0x50, 0x4B, 0x07, 0x08}) ||
      starts({0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}))
    return PayloadKind::Zip;
  if (starts({'M', 'Z'})) return PayloadKind::Setup;
  if (starts({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return PayloadKind::Package;
#if defined(__linux__)
  // A Debian package: an ar archive whose first member is "debian-binary" (the member
  // header's 16-byte name field, padded with spaces, may end the name with "/").
  if (starts({'!', '<', 'a', 'r', 'c', 'h', '>', '\n'}) && b.size() >= 8 + 16) {
    const std::string name(reinterpret_cast<const char*>(b.data()) + 8, 16);
    if (name == "debian-binary   " || name == "debian-binary/  ") return PayloadKind::DebianPackage;
  }
#endif
  return make_error(ErrorKind::BinaryFormat, kInvalidBinaryFormat);
}

Expected<fs::path> create_update_folder(const fs::path& temp, const std::string& app_name, const std::string& version) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // libsodium returns 1 when it is already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) return make_error(ErrorKind::Io, "Failed to initialise the random number generator");
  std::error_code ec;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string suffix;
    // sizeof counts the terminating NUL; taking one off leaves 62 characters, indexes 0 to 61.
    for (int i = 0; i < 6; ++i) suffix += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    fs::path folder = temp / (app_name + "-" + version + "-updater-" + suffix);
    // True only when the folder is new. If a folder of that name already exists, the result is
    // false with no error set, and the loop draws another suffix, up to 16 times. Real errors,
    // such as a missing parent, end the loop at once.
    if (fs::create_directory(folder, ec)) return folder;
    if (ec) return io_error(ec);
  }
  return make_error(ErrorKind::Io, "File exists");
}

Status extract_zip(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  auto library = zip_library();
  if (!library) return library.error();
  const ZipLibrary& zip = **library;
  zip_error_t error;
  zip.error_init(&error);
  // The 0 leaves ownership of the buffer with the caller: libzip reads from `bytes` in place, so
  // the span must stay valid until the archive is discarded.
  zip_source_t* source = zip.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    // Copied into a string before error_fini, which may free the text it came from.
    std::string message = zip.error_strerror(&error);
    zip.error_fini(&error);
    return make_error(ErrorKind::Zip, message);
  }
  zip_t* raw = zip.open_from_source(source, ZIP_RDONLY, &error);
  if (!raw) {
    std::string message = zip.error_strerror(&error);
    // A failed open leaves the source with the caller; after a successful one the archive owns it
    // and frees it.
    zip.source_free(source);
    zip.error_fini(&error);
    return make_error(ErrorKind::Zip, message);
  }
  zip.error_fini(&error);
  // Discard closes the archive without trying to write anything back.
  std::unique_ptr<zip_t, decltype(zip.discard)> archive(raw, zip.discard);

  const zip_int64_t count = zip.get_num_entries(archive.get(), 0);
  // Names are checked before anything is written, so a hostile entry leaves no trace.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip.get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) return make_error(ErrorKind::Zip, zip.strerror(archive.get()));
    if (!entry_name_is_safe(name))
      return make_error(ErrorKind::Zip, "the archive entry `" + std::string(name) + "` would be written outside the extraction folder");
  }

  // Entries are copied in fixed-size chunks: the sizes in the directory are the archive's
  // claim, not a number to allocate by.
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip.stat_index(archive.get(), index, ZIP_FL_ENC_GUESS, &st) != 0)
      return make_error(ErrorKind::Zip, zip.strerror(archive.get()));
    std::string name = st.name;
    // "sub\app.exe" becomes "sub/app.exe", so the same folders result on systems where a backslash
    // is an ordinary file-name character.
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path target = folder / fs::path(name).relative_path();
    std::error_code ec;
    // A trailing slash marks a folder entry, which has no data to copy.
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      if (ec) return io_error(ec);
      continue;
    }
    // An archive need not list its folders, or may list them after their files, so the parent is
    // made for each file.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return io_error(ec);
    // Declared after the archive, so the entry is closed before the archive is discarded on every
    // return path.
    std::unique_ptr<zip_file_t, decltype(zip.fclose)> file(zip.fopen_index(archive.get(), index, 0), zip.fclose);
    if (!file) return make_error(ErrorKind::Zip, zip.strerror(archive.get()));
    if (auto ok = copy_entry(zip, file.get(), st, target, chunk); !ok) return ok;
  }
  return {};
}

Expected<FoundInstaller> find_installer(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> entries;
  // Only the top level is listed. A failed step ends the loop through `ec`, and the partial list
  // is dropped by the check below.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return io_error(ec);
  // Directory order is unspecified; sorting makes the choice repeatable. With "a.msi" and "b.exe"
  // present, "a.msi" is returned as a Package.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    const std::string ext = entry.extension().string();
    if (ext == ".exe") return FoundInstaller{entry, PayloadKind::Setup};
    if (ext == ".msi") return FoundInstaller{entry, PayloadKind::Package};
  }
  return make_error(ErrorKind::BinaryNotInArchive, kBinaryNotInArchive);
}

// Used by the hand-off to write a single installer file.
Status write_installer_file(const fs::path& path, std::span<const std::uint8_t> bytes) { return write_file(path, bytes); }

}  // namespace vellomira::updater
