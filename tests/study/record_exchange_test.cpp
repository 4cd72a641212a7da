// The record's files: the JSON export read back, the log's CSV, the passages' cloze notes,
// an import refused when damaged or oversized, and an import merged into a record.
#include <gtest/gtest.h>

#include <string>

#include "study/record_exchange.h"

namespace vellomira::study {
namespace {

// Builds small records with mark_day and grade_card, passes them through the export, CSV, note,
// import and merge functions, and compares the results with expected texts, counts and records.
// course() supplies the headings and lines that the CSV and the notes find by passage id, and
// practised() supplies a history. Both build a new value on each call, so a test may change its
// copy freely. Times are passed in as fixed strings, so no expected value depends on the clock.
const std::string kMonday = "2026-12-14T06:00:00.000Z";
const std::string kTuesday = "2026-12-15T06:00:00.000Z";
const std::string kWednesday = "2026-12-16T06:00:00.000Z";

// The days differ where the outputs branch: the first has two lines and a source, the others an
// empty source, and the second heading holds "=" in the middle, not at its start. The number after
// the id comes out in the notes' tags, 3 as 第3卷.
std::vector<CourseDay> course() {
  return {{"2696-1-aa", 1, "第一天：学而", "《论语·学而篇》", {"学而时习之，不亦说乎？", "有朋自远方来，不亦乐乎？"}},
          {"2696-2-bb", 1, "第二天：=HYPERLINK", "", {"子曰：“巧言令色，鲜矣仁。”"}},
          {"2770-1-cc", 3, "第一天：孟子", "", {"孟子见梁惠王。"}}};
}

// A record with one passage practised twice and one day finished.
Json practised() {
  Json record = empty_record();
  // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, which does not compile in
  // a function that returns Json.
  EXPECT_TRUE(mark_day(record, "2696-1-aa", MarkKind::done, kMonday));
  EXPECT_TRUE(grade_card(record, "p:2696-1-aa", 3, {{"due", "2026-12-15T06:00:00.000Z"}}, {{"rating", 3}}, kMonday));
  EXPECT_TRUE(grade_card(record, "p:2696-1-aa", 1, {{"due", "2026-12-16T06:00:00.000Z"}}, {{"rating", 1}}, kTuesday));
  return record;
}

TEST(RecordExchange, TheJsonExportReadsBackAsTheSameRecord) {
  const Json record = practised();
  Result<Json> back = parse_import(export_json(record));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back.value(), record);
}

TEST(RecordExchange, TheLogCsvHasABomAHeaderAndARowPerReviewWithFormulasNeutralised) {
  Json record = practised();
  ASSERT_TRUE(grade_card(record, "p:2696-2-bb", 4, {{"due", "x"}}, Json::object(), kWednesday));
  const std::string csv = log_csv(record, course());
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "card,passage,grade,grade_name,reviewed_at\r\n"
            "p:2696-1-aa,第一天：学而,3,良好,2026-12-14T06:00:00.000Z\r\n"
            "p:2696-1-aa,第一天：学而,1,重来,2026-12-15T06:00:00.000Z\r\n"
            "p:2696-2-bb,第二天：=HYPERLINK,4,轻松,2026-12-16T06:00:00.000Z\r\n");
  // A heading that begins with a formula character is written after an apostrophe.
  std::vector<CourseDay> days = course();
  days[1].heading = "=HYPERLINK(\"x\")";
  // The heading gets a leading apostrophe, and since it holds quotes the field is quoted with each
  // inner quote doubled: =HYPERLINK("x") becomes "'=HYPERLINK(""x"")".
  EXPECT_NE(log_csv(record, days).find(",\"'=HYPERLINK(\"\"x\"\")\",4,"), std::string::npos);
}

TEST(RecordExchange, ClausesAreCutAtTheirPunctuationWithClosingQuotes) {
  // An opening quote goes with the clause it opens and a closing one with the clause it ends. Text
  // without punctuation is one clause, and an empty line gives none rather than one empty clause.
  const struct {
    const char* line;
    std::vector<std::string> clauses;
  } cases[] = {
      {"学而时习之，不亦说乎？", {"学而时习之，", "不亦说乎？"}},
      {"子曰：“巧言令色，鲜矣仁。”", {"子曰：", "“巧言令色，", "鲜矣仁。”"}},
      {"孟子见梁惠王", {"孟子见梁惠王"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(clauses_of(c.line), c.clauses);
  }
  // The count is in bytes, not characters: 。 and ” take three bytes each in UTF-8, so the result
  // is 6.
  EXPECT_EQ(clause_punctuation_bytes("鲜矣仁。”"), std::string("。”").size());
  EXPECT_EQ(clause_punctuation_bytes("孟子"), 0u);
}

TEST(RecordExchange, TheNoteFileHasOneClozeNotePerPassageBegunInReadingOrder) {
  Json record = practised();
  // A read mark without a card is enough to count as begun; 2696-2-bb has neither and gets no
  // note. Cloze numbers run on across a passage's lines, c1 to c4 for the first, and start again
  // at c1 in the next passage.
  ASSERT_TRUE(mark_day(record, "2770-1-cc", MarkKind::read, kMonday));
  const std::string text = passages_note_text(record, course());
  EXPECT_EQ(text,
            "#separator:tab\n#html:true\n#notetype:Cloze\n#deck:背诵\n#columns:GUID\tText\tBack Extra\tTags\n"
            "#guid column:1\n#tags column:4\n"
            "vellomira-study-2696-1-aa\t{{c1::学而时习之}}，{{c2::不亦说乎}}？<br>{{c3::有朋自远方来}}，{{c4::不亦乐乎}}？"
            "\t第一天：学而<br>《论语·学而篇》\tvellomira 第1卷\n"
            "vellomira-study-2770-1-cc\t{{c1::孟子见梁惠王}}。\t第一天：孟子\tvellomira 第3卷\n");
  // With nothing begun the text is wholly empty, without even the "#" header lines.
  EXPECT_EQ(passages_note_text(empty_record(), course()), "");
}

TEST(RecordExchange, ADamagedOrOversizedOrOutOfBoundsImportIsRefusedWithItsReason) {
  const std::string not_a_record = "无法导入：这不是阅读器导出的学习记录，或文件已损坏。";
  Json long_id = practised();
  long_id["cards"][std::string(Bounds::kIdBytes + 1, 'x')] = long_id["cards"]["p:2696-1-aa"];
  Json bad_grade = practised();
  bad_grade["log"][0]["grade"] = 7;
  Json bad_time = practised();
  bad_time["cards"]["p:2696-1-aa"]["updated"] = "9999";
  Json big_state = practised();
  // The string alone fills kStateBytes, so its key and the rest of the state push the whole past
  // the bound.
  big_state["cards"]["p:2696-1-aa"]["state"]["x"] = std::string(Bounds::kStateBytes, 'x');
  const struct {
    const char* name;
    std::string text;
    std::string reason;
  } cases[] = {
      {"cut off", export_json(practised()).substr(0, 80), not_a_record},
      {"another program's JSON", R"({"cards": []})", not_a_record},
      {"a note file", "#separator:tab\nx\ty\n", not_a_record},
      {"deeply nested", std::string(100, '[') + std::string(100, ']'), not_a_record},
      {"oversized", std::string(kImportBytes + 1, ' '), "无法导入：文件过大（最多 3 MiB）。"},
      {"a long card id", export_json(long_id), "无法导入：学习记录中有超出范围的内容（卡片的标识）。"},
      {"a grade of 7", export_json(bad_grade), "无法导入：学习记录中有超出范围的内容（评分）。"},
      {"a time that is not one", export_json(bad_time), "无法导入：学习记录中有超出范围的内容（卡片的时间）。"},
      {"a large state", export_json(big_state), "无法导入：学习记录中有超出范围的内容（卡片的状态）。"},
  };
  // The oversized case is nothing but spaces, which is no record either; its own message shows
  // that the size is judged before the content.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Json> parsed = parse_import(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, c.reason);
  }
  // A spreadsheet's byte-order mark in front is no damage.
  EXPECT_TRUE(parse_import("\xEF\xBB\xBF" + export_json(practised())));
}

TEST(RecordExchange, AnImportMergesNewerStatesWinningAndLogsUnionedWithoutDuplicates) {
  // Here: passage aa practised Monday and Tuesday; day aa finished Monday.
  Json here = practised();
  // There (another machine): the same Monday review, a newer Wednesday review of aa, a card
  // of its own, an older state of a card here, and day aa finished earlier and read.
  Json there = empty_record();
  ASSERT_TRUE(mark_day(there, "2696-1-aa", MarkKind::done, "2026-12-13T06:00:00.000Z"));
  ASSERT_TRUE(mark_day(there, "2696-1-aa", MarkKind::read, kWednesday));
  ASSERT_TRUE(grade_card(there, "p:2696-1-aa", 3, {{"due", "2026-12-15T06:00:00.000Z"}}, {{"rating", 3}}, kMonday));
  ASSERT_TRUE(grade_card(there, "p:2696-1-aa", 4, {{"due", "2027-01-01T06:00:00.000Z"}}, {{"rating", 4}}, kWednesday));
  ASSERT_TRUE(grade_card(there, "p:2770-1-cc", 2, {{"due", "2026-12-20T06:00:00.000Z"}}, {{"rating", 2}}, kMonday));
  // Both sides grade bb, here a day later, so the import must add its Tuesday review to the log
  // without replacing the state.
  ASSERT_TRUE(grade_card(here, "p:2696-2-bb", 3, {{"due", "new"}}, Json::object(), kWednesday));
  ASSERT_TRUE(grade_card(there, "p:2696-2-bb", 3, {{"due", "old"}}, Json::object(), kTuesday));

  Result<Json> imported = parse_import(export_json(there));
  ASSERT_TRUE(imported) << imported.error().message;
  Result<MergeCount> count = merge_import(here, imported.value());
  ASSERT_TRUE(count) << count.error().message;
  // Only cc is new here; aa is updated because Wednesday is later than Tuesday, and bb counts as
  // neither since its state here is newer.
  EXPECT_EQ(count->cards_added, 1u);
  EXPECT_EQ(count->cards_updated, 1u);
  EXPECT_EQ(count->reviews_added, 3u);  // aa Wednesday, cc Monday, bb Tuesday; aa Monday was here
  EXPECT_EQ(count->days_changed, 1u);

  EXPECT_EQ(here["cards"]["p:2696-1-aa"]["state"]["due"], "2027-01-01T06:00:00.000Z");
  EXPECT_EQ(here["cards"]["p:2696-2-bb"]["state"]["due"], "new");
  EXPECT_EQ(here["cards"]["p:2770-1-cc"]["updated"], kMonday);
  std::vector<std::string> times;
  for (const Json& entry : here["log"]) times.push_back(entry["card"].get<std::string>() + "@" + entry["at"].get<std::string>().substr(8, 2));
  // In time order; at the same moment, this record's own review first.
  EXPECT_EQ(times, (std::vector<std::string>{"p:2696-1-aa@14", "p:2770-1-cc@14", "p:2696-1-aa@15", "p:2696-2-bb@15",
                                             "p:2696-2-bb@16", "p:2696-1-aa@16"}));
  // The earlier finish wins, the 13th over the 14th, whereas for a card's state the later time
  // wins.
  EXPECT_EQ(here["days"]["2696-1-aa"]["done"], "2026-12-13T06:00:00.000Z");
  EXPECT_EQ(here["days"]["2696-1-aa"]["reads"], 1);
  EXPECT_EQ(here["days"]["2696-1-aa"]["read"], kWednesday);

  // Merging the same file again changes nothing.
  const Json before = here;
  Result<MergeCount> again = merge_import(here, imported.value());
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->changed());
  // The reads count stays at 1 too, so a merge does not sum the two sides.
  EXPECT_EQ(here, before);
}

TEST(RecordExchange, AMergePastTheRecordsBoundsIsRefusedAndLeavesTheRecordAlone) {
  Json here = empty_record();
  Json there = empty_record();
  // Filled directly up to the bound with the ids "0" to "19999". The import's "t" matches none of
  // them, so the merged record would need 20001 cards.
  for (std::size_t i = 0; i < Bounds::kCards; ++i) here["cards"][std::to_string(i)] = {{"state", Json::object()}, {"updated", kMonday}};
  there["cards"]["t"] = {{"state", Json::object()}, {"updated", kMonday}};
  const Json before = here;
  Result<MergeCount> count = merge_import(here, there);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message, "无法导入：合并后的卡片将超过上限（20000 张）。");
  EXPECT_EQ(here, before);
}

}  // namespace
}  // namespace vellomira::study
