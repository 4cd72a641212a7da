// What reaches the Mandarin voice from whatever a client sends.
#include "local_voice/spoken_pinyin.h"

#include <gtest/gtest.h>

namespace vellomira::local_voice {
namespace {

TEST(SpokenPinyin, KeepsTonedSyllablesAndPausesOnly) {
  struct Case {
    const char* input;
    const char* spoken;
  };
  const Case cases[] = {
      {"xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1?", "xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1."},
      {"Xue2  ER2\tshi2\nxi2", "xue2 er2 shi2. xi2"},
      {"zi3 yue1：“xue2 er2。”", "zi3 yue1, xue2 er2."},
      {"nv3 lv4 de5 hng5", "nv3 lv4 de5 hng5"},
      // Han characters, English words, bare digits, untoned or wrongly toned letters: left out.
      {"学而 xue2 时习", "xue2"},
      {"hello3 world xue2 bong3 zhi6 zhi12 a1b2 ba1", "xue2 ba1"},
      {"12 , . xue2", "xue2"},
      {"<b>xue2</b>", "xue2"},
      // Pauses: never leading, never doubled, a sentence end over a comma.
      {", . xue2 ,, er2 ,. shi2", "xue2, er2. shi2"},
      {"学而时习之", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(spoken_pinyin(c.input), c.spoken) << c.input;
}

TEST(SpokenPinyin, KnowsTheSyllablesOfMandarin) {
  for (const char* yes : {"a", "zhuang", "lve", "er", "ng", "xiong", "shei"}) EXPECT_TRUE(is_mandarin_syllable(yes)) << yes;
  for (const char* no : {"", "bong", "hello", "xue2", "v", "the"}) EXPECT_FALSE(is_mandarin_syllable(no)) << no;
}

}  // namespace
}  // namespace vellomira::local_voice
