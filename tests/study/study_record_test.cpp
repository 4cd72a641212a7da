// The record's rules: marks, grades, their bounds, and the file's text read back.
#include <gtest/gtest.h>

#include <string>

#include "study/study_record.h"

namespace vellomira::study {
namespace {

// Applies mark_day and grade_card to records in memory and checks the fields they leave, then
// writes records out with serialise_record and reads them back with parse_record. The two times, a
// day apart, are passed in, so a test can tell which call's time was kept. A refused change must
// leave the record as it was, and text read back must give an equal record.
const std::string kNow = "2026-12-18T06:00:00.000Z";
const std::string kLater = "2026-12-19T06:00:00.000Z";

TEST(StudyRecord, ReadsAreCountedAndTheFirstFinishIsKept) {
  Json record = empty_record();
  ASSERT_TRUE(mark_day(record, "2696-1-d7601c43", MarkKind::read, kNow));
  ASSERT_TRUE(mark_day(record, "2696-1-d7601c43", MarkKind::read, kLater));
  ASSERT_TRUE(mark_day(record, "2696-1-d7601c43", MarkKind::done, kNow));
  // This call succeeds yet leaves the done time alone: a day keeps its first finish, while its
  // read time moves to the latest.
  ASSERT_TRUE(mark_day(record, "2696-1-d7601c43", MarkKind::done, kLater));
  const Json& day = record["days"]["2696-1-d7601c43"];
  EXPECT_EQ(day["reads"], 2);
  EXPECT_EQ(day["read"], kLater);
  EXPECT_EQ(day["done"], kNow);
}

TEST(StudyRecord, AGradeReplacesTheStateAndAppendsToTheLog) {
  Json record = empty_record();
  ASSERT_TRUE(grade_card(record, "p:2696-1", 3, {{"due", "a"}, {"reps", 1}}, {{"rating", 3}}, kNow));
  ASSERT_TRUE(grade_card(record, "p:2696-1", 1, {{"due", "b"}, {"reps", 2}}, {{"rating", 1}}, kLater));
  EXPECT_EQ(record["cards"]["p:2696-1"]["state"]["due"], "b");
  EXPECT_EQ(record["cards"]["p:2696-1"]["updated"], kLater);
  // ASSERT stops the test on a short log, since the lines below index entry 1.
  ASSERT_EQ(record["log"].size(), 2u);
  EXPECT_EQ(record["log"][1]["card"], "p:2696-1");
  EXPECT_EQ(record["log"][1]["grade"], 1);
  EXPECT_EQ(record["log"][1]["at"], kLater);
  // The fields passed for the log lie beside card, grade and at in one object, not nested under a
  // key of their own.
  EXPECT_EQ(record["log"][1]["rating"], 1);
}

TEST(StudyRecord, OutOfBoundsChangesAreRefusedAndLeaveTheRecordAlone) {
  // Valid values shared by the cases, so that each case breaks one argument and its refusal can be
  // put down to that.
  const Json state = {{"due", "a"}};
  const Json entry = Json::object();
  const struct {
    const char* name;
    std::string card;
    int grade;
    Json state;
    Json entry;
  } cases[] = {
      {"empty id", "", 3, state, entry},
      {"long id", std::string(Bounds::kIdBytes + 1, 'x'), 3, state, entry},
      {"grade 0", "c", 0, state, entry},
      {"grade 5", "c", 5, state, entry},
      {"state not an object", "c", 3, Json::array(), entry},
      {"log not an object", "c", 3, state, "text"},
      {"large state", "c", 3, Json{{"x", std::string(Bounds::kStateBytes, 'x')}}, entry},
      {"large log entry", "c", 3, state, Json{{"x", std::string(Bounds::kLogEntryBytes, 'x')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json record = empty_record();
    EXPECT_FALSE(grade_card(record, c.card, c.grade, c.state, c.entry, kNow));
    // Cards and log are both checked, because a grade writes to both and a refusal must not leave
    // half of the change behind.
    EXPECT_TRUE(record["cards"].empty());
    EXPECT_TRUE(record["log"].empty());
  }
  Json record = empty_record();
  EXPECT_TRUE(grade_card(record, std::string(Bounds::kIdBytes, 'x'), 4, state, entry, kNow)) << "the bound itself is allowed";
  EXPECT_FALSE(mark_day(record, "", MarkKind::done, kNow));
  EXPECT_FALSE(mark_day(record, std::string(Bounds::kIdBytes + 1, 'x'), MarkKind::read, kNow));
  // Only days is checked: the accepted grade above has already put a card and a log entry in this
  // record.
  EXPECT_TRUE(record["days"].empty());
}

TEST(StudyRecord, ReadsStopCountingAtTheirBound) {
  Json record = empty_record();
  // The count is put at its bound directly; one more read is still accepted, but the number stays.
  record["days"]["d"] = {{"reads", Bounds::kReadsCounted}};
  ASSERT_TRUE(mark_day(record, "d", MarkKind::read, kNow));
  EXPECT_EQ(record["days"]["d"]["reads"], Bounds::kReadsCounted);
}

TEST(StudyRecord, TheFileTextReadsBackAsTheSameRecord) {
  Json record = empty_record();
  ASSERT_TRUE(mark_day(record, "2696-1-d7601c43", MarkKind::done, kNow));
  // These values hold characters that are easy to escape wrongly: quotes, a backslash, a newline,
  // a closing script tag, U+2028 and an emoji that takes four bytes in UTF-8.
  ASSERT_TRUE(grade_card(record, "p:\"引\\号\"\n", 2, {{"due", "</script>\u2028"}}, {{"note", "😀"}}, kNow));
  ASSERT_TRUE(grade_card(record, "w:学而", 4, {{"due", "x"}}, Json::object(), kLater));
  auto back = parse_record(serialise_record(record));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back.value(), record);
  auto empty = parse_record(serialise_record(empty_record()));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(empty.value(), empty_record());
}

// A record written before the word deck (passages only) reads as it is, takes a word's card
// beside its passages, and writes both back.
TEST(StudyRecord, ARecordOfPassagesOnlyTakesTheWordDeckBesideThem) {
  const std::string older =
      "{\"format\":\"vellomira-study\",\"version\":1,\n"
      "\"days\":{\"2696-1-d7601c43\":{\"reads\":3,\"read\":\"2026-12-17T06:00:00.000Z\"}},\n"
      "\"cards\":{\"p:2696-1-d7601c43\":{\"state\":{\"due\":\"2026-12-20T06:00:00.000Z\",\"reps\":1},"
      "\"updated\":\"2026-12-17T06:00:00.000Z\"}},\n"
      "\"log\":[\n{\"rating\":3,\"card\":\"p:2696-1-d7601c43\",\"grade\":3,\"at\":\"2026-12-17T06:00:00.000Z\"}\n]}\n";
  auto record = parse_record(older);
  ASSERT_TRUE(record) << record.error().message;
  // Compared byte for byte, so the key order (rating before card in the log entry) and the line
  // breaks must survive reading and writing.
  EXPECT_EQ(serialise_record(record.value()), older);
  ASSERT_TRUE(grade_card(record.value(), "w:vm0123456789abcdef", 2, {{"due", "2026-12-18T06:10:00.000Z"}}, {{"rating", 2}}, kNow));
  auto back = parse_record(serialise_record(record.value()));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back.value()["cards"].size(), 2u);
  EXPECT_EQ(back.value()["cards"]["p:2696-1-d7601c43"]["state"]["reps"], 1);
  EXPECT_EQ(back.value()["log"][1]["card"], "w:vm0123456789abcdef");
  EXPECT_EQ(back.value()["days"]["2696-1-d7601c43"]["reads"], 3);
}

}  // namespace
}  // namespace vellomira::study
