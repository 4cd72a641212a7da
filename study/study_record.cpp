/*
 * Builds, checks, prints and edits the study record as a JSON value in memory; it opens no file
 * and takes the current time from its caller. Text from disk passes the shape check first, and the
 * editing functions rely on that shape when they index days, cards and log. Edits are made in
 * place, so a caller that may need to back out passes a copy.
 */
#include "study/study_record.h"

namespace vellomira::study {

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kFormat = "vellomira-study";

Result<void> check_id(std::string_view what, std::string_view id) {
  if (id.empty()) return Error{std::string(what) + "为空"};
  if (id.size() > Bounds::kIdBytes) {
    return Error{std::string(what) + "过长（最多 " + std::to_string(Bounds::kIdBytes) + " 字节）"};
  }
  return {};
}

bool is_object_of(const Json& document, const char* key) {
  auto it = document.find(key);
  return it != document.end() && it->is_object();
}

}  // namespace

Json empty_record() {
  return Json{{"format", kFormat}, {"version", kFormatVersion}, {"days", Json::object()}, {"cards", Json::object()},
              {"log", Json::array()}};
}

Result<Json> parse_record(std::string_view text) {
  // With exceptions off, bad syntax yields a discarded value, which has to be tested before any
  // lookup.
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Error{"not JSON (a cut-off or damaged file)"};
  if (!document.is_object() || document.value("format", "") != kFormat) return Error{"not a study record"};
  auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer() || version->get<int>() != kFormatVersion) {
    return Error{"an unknown version of the study record"};
  }
  auto log = document.find("log");
  if (!is_object_of(document, "days") || !is_object_of(document, "cards") || log == document.end() || !log->is_array()) {
    return Error{"the record lacks its days, cards or log"};
  }
  // Days need only be objects: their fields are optional, since mark_day fills in whichever is
  // missing.
  for (const auto& [id, day] : document["days"].items()) {
    if (!day.is_object()) return Error{"a day that is not an object: " + id};
  }
  for (const auto& [id, card] : document["cards"].items()) {
    if (!card.is_object() || !is_object_of(card, "state")) return Error{"a card without its state: " + id};
  }
  return document;
}

// Invalid UTF-8 inside days, cards or log entries is written as U+FFFD, where the default error
// handler would throw.
std::string serialise_record(const Json& record) {
  // One log entry a line: the file stays readable and diffable as it grows.
  std::string out = "{\"format\":" + record["format"].dump() + ",\"version\":" + record["version"].dump() +
                    ",\n\"days\":" + record["days"].dump(-1, ' ', false, Json::error_handler_t::replace) +
                    ",\n\"cards\":" + record["cards"].dump(-1, ' ', false, Json::error_handler_t::replace) +
                    ",\n\"log\":[";
  bool first = true;
  for (const Json& entry : record["log"]) {
    out += first ? "\n" : ",\n";
    first = false;
    out += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += "\n]}\n";
  return out;
}

Result<void> mark_day(Json& record, std::string_view day, MarkKind kind, const std::string& now) {
  if (Result<void> ok = check_id("日子的标识", day); !ok) return ok;
  // Indexing adds a null entry for a new day, and the next line turns it into an object. The id is
  // checked first so that a refused one leaves no entry behind.
  Json& entry = record["days"][std::string(day)];
  if (!entry.is_object()) entry = Json::object();
  if (kind == MarkKind::read) {
    const int reads = entry.value("reads", 0);
    // A count of 999 becomes 1000 and then stays there, while the time of the latest read-aloud is
    // still refreshed.
    entry["reads"] = reads < Bounds::kReadsCounted ? reads + 1 : reads;
    entry["read"] = now;
  } else if (!entry.contains("done")) {
    entry["done"] = now;
  }
  return {};
}

// Every check comes before the first write, so a refused review changes neither the card nor the
// log.
Result<void> grade_card(Json& record, std::string_view card, int grade, const Json& state, const Json& log_entry,
                        const std::string& now) {
  if (Result<void> ok = check_id("卡片的标识", card); !ok) return ok;
  if (grade < 1 || grade > 4) return Error{"评分应为 1 到 4"};
  if (!state.is_object()) return Error{"卡片的状态应为对象"};
  if (!log_entry.is_object()) return Error{"复习记录应为对象"};
  if (state.dump().size() > Bounds::kStateBytes) {
    return Error{"卡片的状态过大（最多 " + std::to_string(Bounds::kStateBytes) + " 字节）"};
  }
  if (log_entry.dump().size() > Bounds::kLogEntryBytes) {
    return Error{"复习记录过大（最多 " + std::to_string(Bounds::kLogEntryBytes) + " 字节）"};
  }
  Json& cards = record["cards"];
  const std::string id(card);
  // The limit stops new ids only: with 20,000 cards stored, a known card can still be graded.
  if (!cards.contains(id) && cards.size() >= Bounds::kCards) {
    return Error{"学习记录的卡片已达上限（" + std::to_string(Bounds::kCards) + " 张）"};
  }
  if (record["log"].size() >= Bounds::kLogEntries) {
    return Error{"复习记录已达上限（" + std::to_string(Bounds::kLogEntries) + " 条）"};
  }
  cards[id] = Json{{"state", state}, {"updated", now}};
  Json entry = log_entry;
  // Set after the copy, these three fields replace any of the same name in the page's entry.
  entry["card"] = id;
  entry["grade"] = grade;
  entry["at"] = now;
  record["log"].push_back(std::move(entry));
  return {};
}

}  // namespace vellomira::study
