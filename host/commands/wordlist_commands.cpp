/*
 * Serves the page's word-list commands from one list file per process. Reading commands take a
 * snapshot and build their answer from it; changing commands edit the list inside an update
 * callback, whose bool says whether anything changed, and resolve only after the update succeeds.
 * Results the page needs are carried out of the callback in locals declared before it. Arguments
 * are checked before the file is touched, and an export ends in save_export, which settles the
 * call itself.
 */
#include "host/commands/wordlist_commands.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "common/once_notice.h"
#include "host/commands/save_export.h"
#include "host/commands/wordlist_arguments.h"
#include "shell/bridge/bridge_call.h"
#include "wordlist/export_formats.h"
#include "wordlist/save_bounds.h"
#include "wordlist/word_list_file.h"

namespace vellomira::host {

namespace {

using json = nlohmann::ordered_json;
using wordlist::WordList;
using wordlist::WordListFile;

// The one list of this process, in the data folder named after the app's identifier.
WordListFile& list_file(const shell::Application& app) {
  // call_once lets one caller build the file while others wait, so two first commands cannot end
  // up with separate objects for the same path.
  static std::once_flag made;
  static std::unique_ptr<WordListFile> file;
  std::call_once(made, [&] {
    file = std::make_unique<WordListFile>(WordListFile::default_path(app->context().config->identifier));
  });
  return *file;
}

// The first `count` entries (newest first).
json entries_json(const WordList& list, size_t count) {
  json entries = json::array();
  // Bounded by the list as well as by `count`, so a limit larger than the list simply gives the
  // whole list.
  for (size_t i = 0; i < count && i < list.size(); ++i) entries.push_back(wordlist::to_json(list[i]));
  return entries;
}

}  // namespace

// `limit` (optional) answers only the newest entries, so that the list page can draw its
// first screenful without waiting for a long list to cross the bridge; `total` says how
// many there are in all.
void wordlist_entries(const shell::Application& app, const shell::Invocation& call) {
  auto limit = shell::optional_unsigned_argument(call, "limit", std::numeric_limits<std::uint32_t>::max());
  if (!limit) return call.reject(limit.error().message);
  auto snapshot = list_file(app).read();
  if (!snapshot) return call.reject(snapshot.error().message);
  const WordList& all = snapshot->entries;
  // With 1200 entries, a limit of 50 sends 50 and a `total` of 1200; no limit falls back to the
  // list's size and sends them all. A limit of 0 sends an empty array, still with the total.
  call.resolve({{"entries", entries_json(all, limit->value_or(all.size()))},
                {"total", all.size()},
                {"problem", snapshot->problem ? json(*snapshot->problem) : json(nullptr)}});
}

void wordlist_notice(const shell::Application& app, const shell::Invocation& call) {
  // One object for the whole process, so a reloaded page or a second window does not get the
  // notice again.
  static OnceNotice notice;
  auto snapshot = list_file(app).read();
  if (!snapshot) return call.reject(snapshot.error().message);
  const std::optional<std::string> first = notice.take(snapshot->problem);
  call.resolve({{"notice", first ? json(*first) : json(nullptr)}});
}

void wordlist_save(const shell::Application& app, const shell::Invocation& call) {
  wordlist::SavedWord saved;
  // Pairs each argument's name with the field it fills. The first pair is spelled out because its
  // type is what the braced ones after it are converted to. The loop stops at the first argument
  // that fails, and the half-filled `saved` is dropped.
  for (auto [name, field] : {std::pair{"word", &saved.word}, {"reading", &saved.reading},
                             {"before", &saved.sentence.before}, {"marked", &saved.sentence.marked},
                             {"after", &saved.sentence.after}, {"lesson", &saved.sentence.lesson},
                             {"address", &saved.sentence.address}}) {
    Result<std::string> text = shell::string_argument(call, name);
    if (!text) return call.reject(text.error().message);
    *field = std::move(text.value());
  }
  Result<std::vector<std::string>> senses = string_list_argument(call, "senses");
  if (!senses) return call.reject(senses.error().message);
  saved.senses = std::move(senses.value());
  // Of the texts, only the word is checked for being empty here; an empty reading or sentence part
  // passes this test.
  if (saved.word.empty()) {
    return call.reject(shell::invalid_arguments_message(call.command, "word", "the word is empty"));
  }
  // Checked before the update, so an entry over the bounds never gets as far as the list.
  if (Result<void> bounded = wordlist::check_save_bounds(saved); !bounded) {
    return call.reject(bounded.error().message);
  }
  json stored;
  Result<void> written = list_file(app).update([&](WordList& list) {
    // Turned into JSON inside the callback, while the list is at hand. `saved` is moved from here,
    // so nothing after this line may read it.
    stored = wordlist::to_json(wordlist::save_word(list, std::move(saved), wordlist::utc_now()));
    return true;
  });
  if (!written) return call.reject(written.error().message);
  call.resolve(std::move(stored));
}

void wordlist_remove(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> guid = shell::string_argument(call, "guid");
  if (!guid) return call.reject(guid.error().message);
  bool removed = false;
  // The assignment serves twice: its value tells the update whether the list changed, and
  // `removed` becomes the answer. An unknown guid therefore resolves with false and is not an
  // error.
  Result<void> written = list_file(app).update([&](WordList& list) { return removed = wordlist::remove_word(list, guid.value()); });
  if (!written) return call.reject(written.error().message);
  call.resolve(removed);
}

void wordlist_clear(const shell::Application& app, const shell::Invocation& call) {
  Result<void> written = list_file(app).update([](WordList& list) {
    // Taken before the clear, since afterwards the list is empty in either case; clearing an empty
    // list reports no change.
    const bool had = !list.empty();
    list.clear();
    return had;
  });
  if (!written) return call.reject(written.error().message);
  call.resolve(nullptr);
}

void wordlist_export(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> format = shell::string_argument(call, "format");
  if (!format) return call.reject(format.error().message);
  if (format.value() != "anki" && format.value() != "csv") {
    return call.reject(shell::invalid_arguments_message(call.command, "format", "expected \"anki\" or \"csv\""));
  }
  auto snapshot = list_file(app).read();
  if (!snapshot) return call.reject(snapshot.error().message);
  const bool anki = format.value() == "anki";
  std::string bytes = anki ? wordlist::anki_text(snapshot->entries) : wordlist::csv_text(snapshot->entries);
  // The first ten characters of the UTC time are the date, so an anki export made on 2025-03-09 is
  // named 生词本-2025-03-09.txt.
  const std::string name = std::string("生词本-") + wordlist::utc_now().substr(0, 10) + (anki ? ".txt" : ".csv");
  save_export(app, call, "导出生词本", name, std::move(bytes));
}

void wordlist_import(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> text = shell::string_argument(call, "text");
  if (!text) return call.reject(text.error().message);
  // Parsed in full before the update, so text that cannot be read leaves the list as it was.
  Result<WordList> imported = wordlist::parse_anki_text(text.value());
  if (!imported) return call.reject("无法导入: " + imported.error().message);
  wordlist::MergeCount count;
  Result<void> written = list_file(app).update([&](WordList& list) {
    count = wordlist::merge_by_guid(list, imported.value());
    // Three added and two updated give 5 and report a change; zero of both reports none, and the
    // page still gets the two zeros.
    return count.added + count.updated > 0;
  });
  if (!written) return call.reject(written.error().message);
  call.resolve({{"added", count.added}, {"updated", count.updated}});
}

}  // namespace vellomira::host
