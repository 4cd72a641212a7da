/*
 * Moves the study record out to files and back in, and hands out its one-time notice. An export
 * reads a snapshot, turns it into text in the chosen format and leaves the call to save_export,
 * which settles it after the dialog. An import parses the whole text first and merges it inside
 * the record's update callback, then answers with the merge's counts.
 */
#include "host/commands/study_exchange.h"

#include "common/once_notice.h"
#include "common/user_data_file.h"
#include "host/commands/save_export.h"
#include "host/commands/study_record_file.h"
#include "shell/bridge/bridge_call.h"
#include "site_store/asset_store.h"
#include "study/record_exchange.h"

namespace vellomira::host {

namespace {

using study::Json;

Result<std::vector<study::CourseDay>> course_days(const shell::Application& app) {
  const site_store::AssetStore* assets = app->context().assets;
  // No asset store and no such asset both end as an empty optional, so the page sees one message
  // for either.
  std::optional<std::string> text = assets ? assets->get("/study/days.json") : std::nullopt;
  if (!text) return Error{"学习日程无法读取"};
  return study::parse_course_days(*text);
}

}  // namespace

void study_notice(const shell::Application& app, const shell::Invocation& call) {
  // Static, so that all calls in this process share one memory of what was already given.
  static OnceNotice notice;
  auto snapshot = study_record_file(app).read();
  if (!snapshot) return call.reject(snapshot.error().message);
  const std::optional<std::string> first = notice.take(snapshot->problem);
  call.resolve({{"notice", first ? Json(*first) : Json(nullptr)}});
}

void study_export(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> format = shell::string_argument(call, "format");
  if (!format) return call.reject(format.error().message);
  const std::string& kind = format.value();
  if (kind != "json" && kind != "csv" && kind != "anki") {
    return call.reject(
        shell::invalid_arguments_message(call.command, "format", "expected \"json\", \"csv\" or \"anki\""));
  }
  auto snapshot = study_record_file(app).read();
  if (!snapshot) return call.reject(snapshot.error().message);
  std::string bytes;
  std::string name;
  // The first ten characters are the date part, as in 2025-03-09; it is the UTC day, which near
  // midnight can differ from the learner's own.
  const std::string date = utc_now().substr(0, 10);
  if (kind == "json") {
    bytes = study::export_json(snapshot->record);
    name = "学习记录-" + date + ".json";
  } else {
    // Only the csv and anki formats need the course days, so a json export still works when the
    // days cannot be read.
    auto days = course_days(app);
    if (!days) return call.reject(days.error().message);
    if (kind == "csv") {
      bytes = study::log_csv(snapshot->record, days.value());
      name = "复习记录-" + date + ".csv";
    } else {
      bytes = study::passages_note_text(snapshot->record, days.value());
      // Refused here, before the dialog opens, so that the learner is not asked where to put an
      // empty file.
      if (bytes.empty()) return call.reject("学习记录中还没有经文，无可导出。");
      name = "背诵经文-" + date + ".txt";
    }
  }
  save_export(app, call, "导出学习记录", std::move(name), std::move(bytes));
}

void study_import(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> text = shell::string_argument(call, "text");
  if (!text) return call.reject(text.error().message);
  Result<Json> imported = study::parse_import(text.value());
  if (!imported) return call.reject(imported.error().message);
  // Declared outside the callback because the answer is built from it after the update.
  study::MergeCount count;
  Result<void> written = study_record_file(app).update([&](Json& record) -> Result<bool> {
    Result<study::MergeCount> merged = study::merge_import(record, imported.value());
    if (!merged) return merged.error();
    count = merged.value();
    // Tells the update whether the merge altered anything; an import that brings nothing new still
    // resolves, with its counts.
    return count.changed();
  });
  if (!written) return call.reject(written.error().message);
  call.resolve({{"cardsAdded", count.cards_added},
                {"cardsUpdated", count.cards_updated},
                {"reviewsAdded", count.reviews_added},
                {"daysChanged", count.days_changed}});
}

}  // namespace vellomira::host
