/*
 * Keeps the word list in memory alongside its JSON file. The first read or update loads it under
 * mutex_: folder, writer lock, then file; later calls work from list_. An update edits a copy,
 * writes that to disk and only then replaces list_, so a failed write leaves the list in memory as
 * it was. A file that does not parse is set aside, and the list starts empty with problem_ telling
 * the reader why.
 */
#include "wordlist/word_list_file.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/durable_file.h"
#include "common/read_file.h"
#include "common/user_data_file.h"
#include "common/utf8.h"

namespace vellomira::wordlist {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr int kFormatVersion = 1;

namespace {

// A JSON string, written directly: a save re-writes the whole list, and building a JSON
// tree of 1,000 entries first costs more than the disk write. Invalid UTF-8 (which the
// bridge never delivers) goes through the library, which replaces it.
void append_json_string(std::string& out, const std::string& text) {
  if (!is_valid_utf8(text)) {
    // The library's default error handler would throw on invalid UTF-8, so replacement is asked
    // for explicitly.
    out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The key is written unescaped, so it must be a plain literal; `first` leaves out the comma after
// an opening brace.
void append_field(std::string& out, const char* key, const std::string& value, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":";
  append_json_string(out, value);
}

}  // namespace

std::string serialise_word_list(const WordList& list) {
  std::string out = "{\"format\":\"vellomira-wordlist\",\"version\":" + std::to_string(kFormatVersion) + ",\"entries\":[";
  bool first_entry = true;
  for (const WordEntry& entry : list) {
    // The separator goes before each entry, so no comma trails the last one, and an empty list
    // still gives a valid array.
    out += first_entry ? "\n{" : ",\n{";
    first_entry = false;
    append_field(out, "guid", entry.guid, true);
    append_field(out, "word", entry.word);
    append_field(out, "reading", entry.reading);
    out += ",\"senses\":[";
    for (std::size_t i = 0; i < entry.senses.size(); ++i) {
      if (i) out += ',';
      append_json_string(out, entry.senses[i]);
    }
    out += "],\"sentences\":[";
    for (std::size_t i = 0; i < entry.sentences.size(); ++i) {
      const Sentence& s = entry.sentences[i];
      out += i ? ",{" : "{";
      append_field(out, "before", s.before, true);
      append_field(out, "marked", s.marked);
      append_field(out, "after", s.after);
      append_field(out, "lesson", s.lesson);
      append_field(out, "address", s.address);
      append_field(out, "date", s.date);
      out += '}';
    }
    out += "]}";
  }
  out += "\n]}\n";
  return out;
}

Result<WordList> parse_word_list(std::string_view text) {
  // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
  // before anything else.
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Error{"not JSON (a cut-off or damaged file)"};
  if (!document.is_object() || document.value("format", "") != "vellomira-wordlist") {
    return Error{"not a word list file"};
  }
  auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer() || version->get<int>() != kFormatVersion) {
    return Error{"an unknown version of the word list file"};
  }
  auto entries = document.find("entries");
  if (entries == document.end() || !entries->is_array()) return Error{"the file has no list of entries"};
  WordList list;
  for (const json& value : *entries) {
    Result<WordEntry> entry = entry_from_json(value);
    // One bad entry refuses the whole text, so a caller never takes a partial list for the full
    // one.
    if (!entry) return entry.error();
    list.push_back(std::move(entry.value()));
  }
  sort_newest_first(list);
  return list;
}

WordListFile::WordListFile(fs::path path) : path_(std::move(path)) {}

WordListFile::~WordListFile() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

fs::path WordListFile::default_path(std::string_view app_identifier) {
  return user_data_path(app_identifier, "wordlist.json");
}

Result<void> WordListFile::acquire_writer_lock() {
  // The descriptor stays open until destruction, so a load retried after a later failure reuses
  // the lock already held.
  if (lock_fd_ >= 0) return {};
  const fs::path lock_path = path_.string() + ".lock";
  Result<int, LockProblem> fd = lock_for_writing(lock_path);
  if (!fd) {
    if (fd.error() == LockProblem::held_elsewhere) return Error{"生词本正由另一个阅读器使用"};
    return Error{"无法打开生词本: " + lock_path.string()};
  }
  lock_fd_ = fd.value();
  return {};
}

Result<void> WordListFile::load_locked() {
  if (loaded_) return {};
  std::error_code ec;
  // The lock file sits beside the list, so the folder has to exist first.
  fs::create_directories(path_.parent_path(), ec);
  if (ec) return Error{"无法创建生词本的文件夹 " + path_.parent_path().string() + ": " + ec.message()};
  // Locking comes before reading; otherwise another process could write in between, and the next
  // update here would overwrite its changes.
  if (Result<void> locked = acquire_writer_lock(); !locked) return locked;
  // With no file yet the list is simply empty; the first update that reports a change creates it.
  if (!fs::exists(path_, ec)) {
    loaded_ = true;
    return {};
  }
  Result<std::string> text = read_file(path_);
  // loaded_ stays false here, so the next call tries again and no update can write over a file
  // that was not read.
  if (!text) return Error{"无法读取生词本: " + text.error().message};
  Result<WordList> list = parse_word_list(text.value());
  if (list) {
    list_ = std::move(list.value());
    loaded_ = true;
    return {};
  }
  // Never silently emptied: the damaged file is kept under a name of its own.
  Result<fs::path> aside = keep_damaged_aside(path_, utc_now());
  // While the damaged file is still in place, loading keeps failing, which stops an update from
  // replacing it.
  if (!aside) return Error{"生词本文件已损坏，且无法移开: " + path_.string()};
  problem_ = "生词本文件已损坏（" + list.error().message + "），原文件已保存为 " + aside->filename().string() +
             "；生词本从空白开始。";
  std::fprintf(stderr, "[Wordlist] %s\n", problem_->c_str());
  loaded_ = true;
  return {};
}

Result<WordListFile::Snapshot> WordListFile::read() {
  std::lock_guard lock(mutex_);
  if (Result<void> loaded = load_locked(); !loaded) return loaded.error();
  // The snapshot is a copy, so it can be used after the lock is released; problem_ comes with
  // every one, not just the first.
  return Snapshot{list_, problem_};
}

Result<void> WordListFile::update(const std::function<bool(WordList&)>& change) {
  std::lock_guard lock(mutex_);
  if (Result<void> loaded = load_locked(); !loaded) return loaded;
  // `change` gets a copy, so edits it makes before returning false are dropped. It must not call
  // read or update on this object: mutex_ is not recursive.
  WordList changed = list_;
  if (!change(changed)) return {};
  if (Result<void> written = write_file_durably(path_, serialise_word_list(changed)); !written) {
    return Error{"无法保存生词本: " + written.error().message};
  }
  list_ = std::move(changed);
  return {};
}

}  // namespace vellomira::wordlist
