/*
 * Converts between RFC 3339 text and Timestamp, and from Timestamp to Unix seconds. Parsing walks
 * a Reader from left to right and stops at the first field that is malformed or out of range;
 * formatting checks the same ranges before it writes anything. The fields hold local time as
 * written, with the UTC offset kept beside them, and the offset is applied only when the Unix
 * seconds are computed.
 */
#include "updater/rfc3339.h"

#include <cstdio>

namespace vellomira::updater {
namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must already be known to be 1 to 12, because it indexes the table. Both callers test
// the month before they call this.
int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// A cursor over the text. A failed read leaves the position where it was, so an error message
// built from pos() points at the start of the field that did not match.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool digits(int count, int& out) {
    if (pos_ + count > text_.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
      char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    out = value;
    return true;
  }
  // Accepts either of two characters, such as 'T' or 't'; b left at 0 means there is no
  // alternative.
  bool literal(char a, char b = 0) {
    if (pos_ < text_.size() && (text_[pos_] == a || (b && text_[pos_] == b))) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool at_end() const { return pos_ == text_.size(); }
  bool peek_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

Error date_error(const std::string& what) { return make_error(ErrorKind::Date, what); }

}  // namespace

std::int64_t Timestamp::unix_seconds() const {
  // Days from civil date (proleptic Gregorian), Howard Hinnant's algorithm.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  // The year starts in March here, so a leap day falls at its end. Division truncates towards
  // zero, so subtracting 399 rounds negative years down: y = -1 gives era -1 and yoe 399.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so days is 584388 + 135080
  // - 719468 = 0.
  std::int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second - std::int64_t{offset_minutes} * 60;
}

Expected<Timestamp> parse_rfc3339(std::string_view text) {
  Reader r(text);
  Timestamp t;
  auto expect = [&](const char* what) { return date_error("expected " + std::string(what) + " at offset " + std::to_string(r.pos())); };
  if (!r.digits(4, t.year)) return expect("a four-digit year");
  if (!r.literal('-')) return expect("'-'");
  if (!r.digits(2, t.month)) return expect("a two-digit month");
  if (t.month < 1 || t.month > 12) return date_error("month out of range");
  if (!r.literal('-')) return expect("'-'");
  if (!r.digits(2, t.day)) return expect("a two-digit day");
  if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return date_error("day out of range");
  if (!r.literal('T', 't')) return expect("'T'");
  if (!r.digits(2, t.hour)) return expect("a two-digit hour");
  if (t.hour > 23) return date_error("hour out of range");
  if (!r.literal(':')) return expect("':'");
  if (!r.digits(2, t.minute)) return expect("a two-digit minute");
  if (t.minute > 59) return date_error("minute out of range");
  if (!r.literal(':')) return expect("':'");
  if (!r.digits(2, t.second)) return expect("a two-digit second");
  // A leap second written as 60 is refused.
  if (t.second > 59) return date_error("second out of range");
  if (r.literal('.')) {
    if (!r.peek_digit()) return expect("fractional seconds");
    // The first digit counts hundreds of millions of nanoseconds, so ".5" gives 500000000. After
    // nine digits scale reaches 0, and further digits are read but add nothing.
    int scale = 100000000;
    while (r.peek_digit()) {
      int d = 0;
      r.digits(1, d);
      t.nanosecond += static_cast<std::uint32_t>(d * scale);
      scale /= 10;
    }
  }
  if (r.literal('Z', 'z')) {
    t.offset_minutes = 0;
  } else {
    int sign;
    if (r.literal('+')) sign = 1;
    else if (r.literal('-')) sign = -1;
    else return expect("a UTC offset");
    int oh, om;
    if (!r.digits(2, oh)) return expect("a two-digit offset hour");
    if (oh > 23) return date_error("offset hour out of range");
    if (!r.literal(':')) return expect("':'");
    if (!r.digits(2, om)) return expect("a two-digit offset minute");
    if (om > 59) return date_error("offset minute out of range");
    // The sign covers hours and minutes together: "-05:30" gives -330. "-00:00" gives 0, the same
    // as 'Z'.
    t.offset_minutes = sign * (oh * 60 + om);
  }
  if (!r.at_end()) return date_error("unexpected trailing characters at offset " + std::to_string(r.pos()));
  return t;
}

Expected<std::string> format_rfc3339(const Timestamp& t) {
  // The month test comes before the days_in_month call, and || stops at the first failure, so the
  // table is not indexed with a bad month. The offset must stay under 24 hours either way, which
  // keeps its hour within the 23 that the parser accepts.
  if (t.year < 0 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      t.second < 0 || t.second > 59 || t.nanosecond > 999999999 || t.offset_minutes <= -24 * 60 ||
      t.offset_minutes >= 24 * 60)
    return make_error(ErrorKind::DateFormat, "Failed to format date");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::string out = buf;
  // A nonzero fraction has a nonzero digit, so stripping zeros stops before the point: 500000000
  // becomes ".5".
  if (t.nanosecond != 0) {
    std::snprintf(buf, sizeof buf, ".%09u", t.nanosecond);
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  if (t.offset_minutes == 0) {
    out += 'Z';
  } else {
    int off = t.offset_minutes < 0 ? -t.offset_minutes : t.offset_minutes;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
    out += buf;
  }
  return out;
}

}  // namespace vellomira::updater
