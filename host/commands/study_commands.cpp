/*
 * Turns page calls into reads and changes of the shared study record. Each command checks its
 * arguments first and rejects at the first bad one, so a malformed call does not reach the file. A
 * mark or a grade changes the record inside the update callback, copies the stored part out there,
 * and resolves with that copy once update has reported success.
 */
#include "host/commands/study_commands.h"

#include "common/user_data_file.h"
#include "host/commands/study_record_file.h"
#include "shell/bridge/bridge_call.h"
#include "study/study_file.h"

namespace vellomira::host {

namespace {

using study::Json;

// An object argument, or the invalid-arguments text naming it.
Result<Json> object_argument(const shell::Invocation& call, const char* name) {
  auto it = call.arguments.find(name);
  // A missing argument and one of the wrong type get the same text.
  if (it == call.arguments.end() || !it->is_object()) {
    return Error{shell::invalid_arguments_message(call.command, name, "expected an object")};
  }
  return *it;
}

}  // namespace

void study_record(const shell::Application& app, const shell::Invocation& call) {
  // Leaving out `log` counts as true, so the log is sent unless the page says false.
  Result<std::optional<bool>> with_log = shell::optional_bool_argument(call, "log");
  if (!with_log) return call.reject(with_log.error().message);
  auto snapshot = study_record_file(app).read();
  // Only a failed read rejects; a problem noted with a record that was still read goes out beside
  // it in the answer.
  if (!snapshot) return call.reject(snapshot.error().message);
  // The review page needs only the days and the cards; the log is much of a long record's
  // text, which the bridge carries and the page parses before it can draw.
  if (!with_log->value_or(true)) snapshot->record.erase("log");
  call.resolve({{"record", std::move(snapshot->record)},
                {"problem", snapshot->problem ? Json(*snapshot->problem) : Json(nullptr)}});
}

void study_mark(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> day = shell::string_argument(call, "day");
  if (!day) return call.reject(day.error().message);
  Result<std::string> kind = shell::string_argument(call, "kind");
  if (!kind) return call.reject(kind.error().message);
  if (kind.value() != "read" && kind.value() != "done") {
    return call.reject(shell::invalid_arguments_message(call.command, "kind", "expected \"read\" or \"done\""));
  }
  // The check above has left two values, so whatever is not "read" is "done".
  const auto mark = kind.value() == "read" ? study::MarkKind::read : study::MarkKind::done;
  Json stored;
  Result<void> written = study_record_file(app).update([&](Json& record) -> Result<bool> {
    // A refusal from mark_day is returned as the callback's error, before `stored` is filled.
    if (Result<void> marked = study::mark_day(record, day.value(), mark, utc_now()); !marked) return marked.error();
    stored = record["days"][day.value()];
    return true;
  });
  if (!written) return call.reject(written.error().message);
  call.resolve(std::move(stored));
}

void study_grade(const shell::Application& app, const shell::Invocation& call) {
  Result<std::string> card = shell::string_argument(call, "card");
  if (!card) return call.reject(card.error().message);
  Result<int> grade = shell::int_argument(call, "grade");
  if (!grade) return call.reject(grade.error().message);
  Result<Json> state = object_argument(call, "state");
  if (!state) return call.reject(state.error().message);
  Result<Json> log = object_argument(call, "log");
  if (!log) return call.reject(log.error().message);
  Json stored;
  Result<void> written = study_record_file(app).update([&](Json& record) -> Result<bool> {
    Result<void> graded = study::grade_card(record, card.value(), grade.value(), state.value(), log.value(), utc_now());
    if (!graded) return graded.error();
    // Copied inside the callback, where `record` is at hand; the page is answered from the record
    // and not from the state it sent.
    stored = record["cards"][card.value()];
    return true;
  });
  if (!written) return call.reject(written.error().message);
  call.resolve(std::move(stored));
}

}  // namespace vellomira::host
