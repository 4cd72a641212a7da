/*
 * Turns the study record into export texts and merges an exported record back into another. The
 * CSV and note exports tie cards to course days through the day id carried in a card's name. An
 * import takes two steps in a fixed order: parse_import bounds size and nesting before parsing,
 * then checks values; merge_import relies on that and compares time stamps as plain text without
 * testing them again. The merge builds a copy and hands it over once its limits hold.
 */
#include "study/record_exchange.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_set>

#include "common/exchange_text.h"
#include "common/json_nesting.h"

namespace vellomira::study {

namespace {

constexpr std::string_view kOpeningQuotes[] = {"“", "‘", "「", "『"};
// Index 0 is a filler, so a grade of 1 to 4 indexes its name directly.
constexpr std::string_view kGradeNames[] = {"", "重来", "困难", "良好", "轻松"};
// A record nests four levels (record, cards, card, state); anything deeper is not one.
constexpr int kImportNesting = 8;
// A stored log entry is the page's entry plus the card, grade and time the host adds.
constexpr std::size_t kStoredLogEntryBytes = Bounds::kLogEntryBytes + Bounds::kIdBytes + 64;

const char* kNotARecord = "无法导入：这不是阅读器导出的学习记录，或文件已损坏。";

// "YYYY-MM-DDTHH:MM:SS.mmmZ", as the host writes its time stamps: such texts order as their
// times do, which the merge relies on.
bool is_time_stamp(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != kShape.size()) return false;
  // In the shape, "d" matches any digit and every other character matches itself.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kShape[i]) return false;
  }
  return true;
}

Result<void> out_of_bounds(const std::string& what) {
  return Error{"无法导入：学习记录中有超出范围的内容（" + what + "）。"};
}

// Stops at the first value out of bounds and names its kind in the message. It indexes days, cards
// and log on a const record, so those keys must already exist; parse_import calls it only after
// parse_record succeeds.
Result<void> check_imported(const Json& record) {
  for (const auto& [id, day] : record["days"].items()) {
    if (id.empty() || id.size() > Bounds::kIdBytes) return out_of_bounds("日子的标识");
    // A missing count is accepted. The integer test comes first because get would throw on a
    // string and cut a fraction down silently.
    if (auto reads = day.find("reads");
        reads != day.end() && (!reads->is_number_integer() || reads->get<long long>() < 0 ||
                               reads->get<long long>() > Bounds::kReadsCounted)) {
      return out_of_bounds("朗读次数");
    }
    for (const char* key : {"read", "done"}) {
      if (day.contains(key) && !is_time_stamp(day[key])) return out_of_bounds("日子的时间");
    }
  }
  if (record["cards"].size() > Bounds::kCards) return out_of_bounds("卡片数量");
  for (const auto& [id, card] : record["cards"].items()) {
    if (id.empty() || id.size() > Bounds::kIdBytes) return out_of_bounds("卡片的标识");
    if (card["state"].dump().size() > Bounds::kStateBytes) return out_of_bounds("卡片的状态");
    // The null default makes a missing time stamp fail the same test as a malformed one.
    if (!is_time_stamp(card.value("updated", Json()))) return out_of_bounds("卡片的时间");
  }
  if (record["log"].size() > Bounds::kLogEntries) return out_of_bounds("复习记录数量");
  for (const Json& entry : record["log"]) {
    if (!entry.is_object() || !entry.value("card", Json()).is_string() || !is_time_stamp(entry.value("at", Json()))) {
      return out_of_bounds("复习记录");
    }
    const Json grade = entry.value("grade", Json());
    if (!grade.is_number_integer() || grade.get<long long>() < 1 || grade.get<long long>() > 4) {
      return out_of_bounds("评分");
    }
    const std::string& card = entry["card"].get_ref<const std::string&>();
    if (card.empty() || card.size() > Bounds::kIdBytes || entry.dump().size() > kStoredLogEntryBytes) {
      return out_of_bounds("复习记录");
    }
  }
  return {};
}

// One review, whichever file it came from.
std::string review_key(const Json& entry) {
  // Card, time and grade alone identify a review; entries that differ only in other fields count
  // as the same one.
  return entry.value("card", "") + '\n' + entry.value("at", "") + '\n' + entry.value("grade", Json()).dump();
}

// "p:d1" gives "d1"; a card of another kind gives an empty text, which days_begun skips.
std::string day_of_card(std::string_view card) {
  return card.starts_with("p:") ? std::string(card.substr(2)) : std::string();
}

// The days the record holds anything of: marked, or practised as a passage card.
std::unordered_set<std::string> days_begun(const Json& record) {
  std::unordered_set<std::string> begun;
  for (const auto& [id, day] : record["days"].items()) begun.insert(id);
  for (const auto& [card, value] : record["cards"].items()) {
    if (std::string day = day_of_card(card); !day.empty()) begun.insert(std::move(day));
  }
  return begun;
}

// Deletions are numbered through the whole passage, not per line. "“学而时习之，不亦说乎？”" becomes
// "“{{c1::学而时习之}}，{{c2::不亦说乎}}？”".
std::string cloze_field(const CourseDay& day) {
  std::string out;
  int number = 0;
  for (const std::string& line : day.passage) {
    if (!out.empty()) out += "<br>";
    for (const std::string& clause : clauses_of(line)) {
      const std::size_t marks = clause_punctuation_bytes(clause);
      std::string_view words = std::string_view(clause).substr(0, clause.size() - marks);
      // An opening quote stays outside the deletion, as the closing marks do.
      while (std::any_of(std::begin(kOpeningQuotes), std::end(kOpeningQuotes),
                         [&](std::string_view q) { return words.starts_with(q); })) {
        out += words.substr(0, 3);  // each opening quote is three bytes in UTF-8
        words.remove_prefix(3);
      }
      // A clause of nothing but marks takes no number, so the numbers stay consecutive.
      if (!words.empty()) out += "{{c" + std::to_string(++number) + "::" + html_escaped(words) + "}}";
      out += html_escaped(std::string_view(clause).substr(clause.size() - marks));
    }
  }
  return out;
}

}  // namespace

std::string export_json(const Json& record) { return serialise_record(record); }

std::string log_csv(const Json& record, const std::vector<CourseDay>& days) {
  std::map<std::string, const CourseDay*, std::less<>> by_id;
  // The map points into `days`; if two days share an id, emplace keeps the first.
  for (const CourseDay& day : days) by_id.emplace(day.id, &day);
  std::string out(kUtf8Bom);
  out += "card,passage,grade,grade_name,reviewed_at\r\n";
  for (const Json& entry : record["log"]) {
    const std::string card = entry.value("card", "");
    auto day = by_id.find(day_of_card(card));
    const Json grade = entry.value("grade", Json());
    // A grade that is not an integer becomes 0, outside 1 to 4, so both grade cells stay empty
    // while their comma keeps the columns aligned. Grade 3 gives "3,良好".
    const int value = grade.is_number_integer() ? grade.get<int>() : 0;
    out += csv_field(card) + "," + csv_field(day == by_id.end() ? "" : day->second->heading) + "," +
           (value >= 1 && value <= 4 ? std::to_string(value) + "," + std::string(kGradeNames[value]) : ",") + "," +
           csv_field(entry.value("at", "")) + "\r\n";
  }
  return out;
}

std::string passages_note_text(const Json& record, const std::vector<CourseDay>& days) {
  const std::unordered_set<std::string> begun = days_begun(record);
  std::string notes;
  // Looping over the course, not the unordered set, gives the reading order; begun ids the course
  // does not list are passed over.
  for (const CourseDay& day : days) {
    if (!begun.contains(day.id)) continue;
    std::string extra = html_escaped(day.heading);
    if (!day.source.empty()) extra += "<br>" + html_escaped(day.source);
    // The GUID depends only on the day's id, so a later export gives the same passage the same
    // one. The field order must match the columns named in the headers below.
    notes += note_field(html_escaped("vellomira-study-" + day.id)) + "\t" + cloze_field(day) + "\t" +
             note_field(extra) + "\tvellomira 第" + std::to_string(day.volume) + "卷\n";
  }
  if (notes.empty()) return notes;
  return "#separator:tab\n#html:true\n#notetype:Cloze\n#deck:背诵\n#columns:GUID\tText\tBack Extra\tTags\n"
         "#guid column:1\n#tags column:4\n" +
         notes;
}

Result<Json> parse_import(std::string_view text) {
  if (text.size() > kImportBytes) {
    return Error{"无法导入：文件过大（最多 " + std::to_string(kImportBytes >> 20) + " MiB）。"};
  }
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  // Nesting is measured on the raw text, so overly deep input is refused before parse_record sees
  // it.
  if (!json_nesting_within(text, kImportNesting)) return Error{kNotARecord};
  Result<Json> record = parse_record(text);
  if (!record) return Error{kNotARecord};
  if (Result<void> checked = check_imported(record.value()); !checked) return checked.error();
  return record;
}

Result<MergeCount> merge_import(Json& record, const Json& imported) {
  // All changes go to this copy, so an error return at either limit leaves the caller's record
  // untouched.
  Json merged = record;
  MergeCount count;
  Json& days = merged["days"];
  for (const auto& [id, theirs] : imported["days"].items()) {
    // An unknown day is created here as null, so turning it into an object already counts as a
    // change.
    Json& mine = days[id];
    const Json before = mine;
    if (!mine.is_object()) mine = Json::object();
    if (theirs.value("reads", 0) > mine.value("reads", 0)) mine["reads"] = theirs["reads"];
    // A stamp held by only one side is kept, here and for "done".
    if (theirs.contains("read") && (!mine.contains("read") || theirs["read"] > mine["read"])) mine["read"] = theirs["read"];
    if (theirs.contains("done") && (!mine.contains("done") || theirs["done"] < mine["done"])) mine["done"] = theirs["done"];
    if (mine != before) ++count.days_changed;
  }
  Json& cards = merged["cards"];
  for (const auto& [id, theirs] : imported["cards"].items()) {
    // A card of ours without "updated" compares as empty text, below any time stamp, so the
    // imported one replaces it. Equal stamps keep ours, so importing the same file again updates
    // nothing.
    auto mine = cards.find(id);
    if (mine == cards.end()) {
      cards[id] = theirs;
      ++count.cards_added;
    } else if (theirs["updated"] > mine->value("updated", Json(""))) {
      *mine = theirs;
      ++count.cards_updated;
    }
  }
  // Checked after merging, since cards present on both sides count once.
  if (cards.size() > Bounds::kCards) {
    return Error{"无法导入：合并后的卡片将超过上限（" + std::to_string(Bounds::kCards) + " 张）。"};
  }
  Json& log = merged["log"];
  std::unordered_set<std::string> seen;
  for (const Json& entry : log) seen.insert(review_key(entry));
  for (const Json& entry : imported["log"]) {
    // Inserting while testing also drops repeats within the imported log itself.
    if (!seen.insert(review_key(entry)).second) continue;
    log.push_back(entry);
    ++count.reviews_added;
  }
  if (log.size() > Bounds::kLogEntries) {
    return Error{"无法导入：合并后的复习记录将超过上限（" + std::to_string(Bounds::kLogEntries) + " 条）。"};
  }
  if (count.reviews_added) {
    // The appended reviews must be moved to their place in time; being stable, the sort keeps ours
    // ahead of imported ones at the same time.
    std::stable_sort(log.begin(), log.end(),
                     [](const Json& a, const Json& b) { return a.value("at", "") < b.value("at", ""); });
  }
  record = std::move(merged);
  return count;
}

}  // namespace vellomira::study
