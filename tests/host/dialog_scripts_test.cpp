// The two dialog scripts, run in a real JavaScript engine (JavaScriptCore): whatever the
// endpoint sends as version and notes, the dialog shows exactly that, and nothing else runs.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "host/update/dialog_scripts.h"

namespace vellomira::host {
namespace {

// Runs `script` with confirm/alert recording their messages; confirm answers `accept`.
struct ScriptRun {
  // One entry per confirm call, in call order.
  std::vector<std::string> confirms;
  // Holds at most one entry: the names of the invoked commands joined by commas. Two calls would
  // give "a,b", which still differs from the single name the tests expect.
  std::vector<std::string> invoked;
  // True when the script left a global named __pwned behind, which happens only if text meant for
  // display was executed.
  bool canary = false;
  // Stays empty when the script ran without an uncaught exception.
  std::string exception;
};

// Each run gets a fresh context, so a global set by one input cannot show up in the next. The
// stubs go in first, then the script runs, and then the recorded values are read back by
// evaluating small expressions in the same context.
ScriptRun run_script(const std::string& script, bool accept) {
  ScriptRun run;
  JSCContext* context = jsc_context_new();
  // Making `window` the global object lets the script reach the bridge by either route. The
  // stubbed invoke only records the command, and returns objects with `then` and `catch` so that a
  // promise chain runs through without calling its callbacks.
  g_object_unref(jsc_context_evaluate(context,
                       "var __seen = { confirms: [], invoked: [], canary: false };"
                       "var window = this;"
                       "window.__VELLOMIRA__ = { core: { invoke: function (cmd) { __seen.invoked.push(cmd);"
                       "  return { then: function () { return { catch: function () {} }; } }; } } };",
                       -1));
  const std::string answer = accept ? "true" : "false";
  // alert discards its text, so `confirms` holds confirm messages only.
  g_object_unref(jsc_context_evaluate(
      context, ("function confirm(t) { __seen.confirms.push(String(t)); return " + answer + "; }"
                "function alert(t) {}").c_str(), -1));
  // The length is passed explicitly, so the engine gets the script's full byte count and does not
  // stop at a NUL.
  JSCValue* result = jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  g_object_unref(result);
  // The exception belongs to the context, so its message is copied while the context is still
  // alive.
  if (JSCException* exception = jsc_context_get_exception(context)) run.exception = jsc_exception_get_message(exception);
  JSCValue* confirms = jsc_context_evaluate(context, "__seen.confirms.length", -1);
  const int count = jsc_value_to_int32(confirms);
  g_object_unref(confirms);
  // Messages are fetched one by one because they can contain commas and line breaks, so a joined
  // string could not be split again.
  for (int i = 0; i < count; ++i) {
    JSCValue* item = jsc_context_evaluate(context, ("__seen.confirms[" + std::to_string(i) + "]").c_str(), -1);
    char* item_text = jsc_value_to_string(item);
    run.confirms.emplace_back(item_text ? item_text : "");
    g_free(item_text);
    g_object_unref(item);
  }
  JSCValue* invoked = jsc_context_evaluate(context, "__seen.invoked.join(',')", -1);
  char* invoked_text = jsc_value_to_string(invoked);
  if (invoked_text && *invoked_text) run.invoked.emplace_back(invoked_text);
  g_free(invoked_text);
  g_object_unref(invoked);
  // typeof yields a string even for an undeclared name, so this test does not throw when nothing
  // was executed.
  JSCValue* canary = jsc_context_evaluate(context, "typeof __pwned !== 'undefined'", -1);
  run.canary = jsc_value_to_boolean(canary);
  g_object_unref(canary);
  g_object_unref(context);
  return run;
}

// Texts that would end a string literal, start a template expression, break a line or close a
// script element if they were pasted in unescaped. Entries must be well-formed UTF-8 and shorter
// than the display bounds, because the tests expect them back unchanged.
const std::vector<std::string> kHostile = {
    "31.37.0",
    "it's 'quoted'",
    "\"double\" and `back` ticks ${__pwned = 1}",
    "back\\slash\\'",
    "line one\nline two\r\nline three\n",
    "sep\u2028arators\u2029end",
    "</script><script>__pwned = 1</script>",
    "'); __pwned = 1; ('",
    "\\'); __pwned = 1; //",
    "controls \x01\x1f and \x0b",
    "\t tab \x7f del",
    "中文说明：修复了若干问题",
    "emoji 😀 and \xEF\xBF\xBF",
    "",
};

TEST(ScriptStringContent, EscapesExactlyTheListedCharacters) {
  EXPECT_EQ(script_string_content("a\\b'c\nd\re"), "a\\\\b\\'c\\nd\\re");
  EXPECT_EQ(script_string_content("\u2028\u2029\x01\t"), "\\u2028\\u2029\\u0001\\u0009");
  // Double quotes and backticks pass unescaped, so the result fits only inside a single-quoted
  // literal.
  EXPECT_EQ(script_string_content("\"<>/`${}中"), "\"<>/`${}中");
}

// A file name taken from a percent-decoded download address can hold any bytes; the script
// engine crashes on ill-formed UTF-8, so each ill-formed run reaches the dialog as U+FFFD.
TEST(ScriptStringContent, ReplacesIllFormedUtf8) {
  // A run that begins a valid sequence becomes one U+FFFD: E2 80 before a quote gives one. ED A0
  // 80 gives three, because A0 may not follow ED and each byte then stands alone. The backslash or
  // quote after a cut-short sequence must survive and be escaped, or it would alter the literal.
  // "a\xff" and "b" are split so that the b is not read as a hex digit.
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xe2\\", "\uFFFD\\\\"},                    // a cut-short sequence before a backslash
      {"\xe2\x80'", "\uFFFD\\'"},                  // ... before a quote
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},                // an overlong slash
      {"end \xf0\x9f\x98", "end \uFFFD"},          // cut at the end
      {"\xf0\x9f\x98\x80 \xe2\x80\xa8", "\xf0\x9f\x98\x80 \\u2028"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_string_content(c.in), c.out) << c.in;
}

TEST(DialogScripts, ShowAnIllFormedFileNameWithReplacements) {
  const ScriptRun run = run_script(install_prompt_script("setup\xff\xe2\\.deb"), true);
  ASSERT_EQ(run.exception, "");
  ASSERT_EQ(run.confirms.size(), 1u);
  // FF and E2 each turn into one replacement character, and the backslash, doubled in the script,
  // shows once in the dialog.
  EXPECT_EQ(run.confirms[0], "✅ 已保存安装包到桌面:\nsetup\uFFFD\uFFFD\\.deb\n\n是否立即安装？");
}

TEST(DialogScripts, ShowTheOfferExactlyAndRunNothingElse) {
  // Each text is paired with each other one, 14 by 14 or 196 runs, so that a version and notes
  // that only do harm together are tried as well.
  for (const std::string& version : kHostile) {
    for (const std::string& notes : kHostile) {
      const ScriptRun accepted = run_script(update_offer_script(version, notes), true);
      ASSERT_EQ(accepted.exception, "") << version << " / " << notes;
      ASSERT_EQ(accepted.confirms.size(), 1u);
      EXPECT_EQ(accepted.confirms[0], "New version: " + version + " \n\n" + notes);
      EXPECT_EQ(accepted.invoked, std::vector<std::string>{"download_and_install_update"});
      EXPECT_FALSE(accepted.canary);
    }
  }
  // Cancelling still shows the dialog once but invokes no command.
  const ScriptRun cancelled = run_script(update_offer_script("31.37.0", "notes"), false);
  EXPECT_EQ(cancelled.confirms.size(), 1u);
  EXPECT_TRUE(cancelled.invoked.empty());
}

// Whatever an endpoint sends, the offer shows at most kMaxShownNotes characters of the notes
// and kMaxShownVersion of the version, cut on a character with "…", and the script it is
// given stays small (300 KB of notes once held the web view for seconds).
TEST(DialogScripts, TheOfferShowsNotesAndVersionUpToTheirBound) {
  auto repeat = [](const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  // The bound counts characters, not bytes: "说" takes three bytes but counts as one, and so does
  // each replaced FF. The "…" comes on top of the bound and only when something was cut. "line\n"
  // has 5 characters, so the expected text needs kMaxShownNotes to be a multiple of 5. "31.37.0-"
  // uses 8 characters, which leaves kMaxShownVersion - 8 for the letters.
  const struct {
    std::string name, version, notes, shown_version, shown_notes;
  } cases[] = {
      {"notes at the bound", "31.37.0", repeat("n", kMaxShownNotes), "31.37.0", repeat("n", kMaxShownNotes)},
      {"one character over", "31.37.0", repeat("n", kMaxShownNotes + 1), "31.37.0", repeat("n", kMaxShownNotes) + "…"},
      {"300 KB of notes", "31.37.0", repeat("line\n", 60000), "31.37.0", repeat("line\n", kMaxShownNotes / 5) + "…"},
      {"1 MB of Chinese", "31.37.0", repeat("说", 350000), "31.37.0", repeat("说", kMaxShownNotes) + "…"},
      {"ill-formed bytes", "31.37.0", repeat("\xff", kMaxShownNotes + 10), "31.37.0", repeat("\uFFFD", kMaxShownNotes) + "…"},
      {"a long version", "31.37.0-" + repeat("a", 300), "", "31.37.0-" + repeat("a", kMaxShownVersion - 8) + "…", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = update_offer_script(c.version, c.notes);
    // The limit is on the script's bytes after escaping, so the cut has to shorten what is
    // embedded and not just what is displayed.
    EXPECT_LT(script.size(), 64u * 1024);
    const ScriptRun run = run_script(script, true);
    ASSERT_EQ(run.exception, "");
    ASSERT_EQ(run.confirms.size(), 1u);
    EXPECT_EQ(run.confirms[0], "New version: " + c.shown_version + " \n\n" + c.shown_notes);
  }
}

TEST(DialogScripts, ShowTheSavedFileExactlyAndRunNothingElse) {
  for (const std::string& name : kHostile) {
    const ScriptRun accepted = run_script(install_prompt_script(name), true);
    ASSERT_EQ(accepted.exception, "") << name;
    ASSERT_EQ(accepted.confirms.size(), 1u);
    EXPECT_EQ(accepted.confirms[0], "✅ 已保存安装包到桌面:\n" + name + "\n\n是否立即安装？");
    // Accepting invokes the install command exactly once; a second call would appear in the joined
    // name.
    EXPECT_EQ(accepted.invoked, std::vector<std::string>{"do_install_update"});
    EXPECT_FALSE(accepted.canary);
  }
  EXPECT_TRUE(run_script(install_prompt_script("x"), false).invoked.empty());
}

}  // namespace
}  // namespace vellomira::host
