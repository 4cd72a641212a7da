/*
 * Reduces free text to the pinyin the voice can speak: known syllables with one tone digit, parted
 * by spaces, commas or full stops. One pass reads the text word by word and drops what is not such
 * a syllable. Punctuation is not written when met but remembered as a pending pause, which is
 * written before the next spoken syllable or at the end. So "Ni3, (hello) hao3!" becomes "ni3,
 * hao3.".
 */
#include "local_voice/spoken_pinyin.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vellomira::local_voice {

namespace {

// Every syllable of Standard Mandarin (toneless, "v" for "ü"), sorted for binary search.
// A fixed list rather than a grammar: a grammar lets through letter runs such as "bong"
// that the voice would spell as English.
constexpr std::array<std::string_view, 415> kSyllables = {
    "a", "ai", "an", "ang", "ao", "ba", "bai", "ban", "bang", "bao", "bei", "ben", "beng", "bi", "bian", "biao",
    "bie", "bin", "bing", "bo", "bu", "ca", "cai", "can", "cang", "cao", "ce", "cen", "ceng", "cha", "chai", "chan",
    "chang", "chao", "che", "chen", "cheng", "chi", "chong", "chou", "chu", "chua", "chuai", "chuan", "chuang", "chui",
    "chun", "chuo", "ci", "cong", "cou", "cu", "cuan", "cui", "cun", "cuo", "da", "dai", "dan", "dang", "dao", "de",
    "dei", "den", "deng", "di", "dia", "dian", "diao", "die", "ding", "diu", "dong", "dou", "du", "duan", "dui", "dun",
    "duo", "e", "ei", "en", "eng", "er", "fa", "fan", "fang", "fei", "fen", "feng", "fo", "fou", "fu", "ga", "gai",
    "gan", "gang", "gao", "ge", "gei", "gen", "geng", "gong", "gou", "gu", "gua", "guai", "guan", "guang", "gui",
    "gun", "guo", "ha", "hai", "han", "hang", "hao", "he", "hei", "hen", "heng", "hng", "hong", "hou", "hu", "hua",
    "huai", "huan", "huang", "hui", "hun", "huo", "ji", "jia", "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong",
    "jiu", "ju", "juan", "jue", "jun", "ka", "kai", "kan", "kang", "kao", "ke", "kei", "ken", "keng", "kong", "kou",
    "ku", "kua", "kuai", "kuan", "kuang", "kui", "kun", "kuo", "la", "lai", "lan", "lang", "lao", "le", "lei", "leng",
    "li", "lia", "lian", "liang", "liao", "lie", "lin", "ling", "liu", "lo", "long", "lou", "lu", "luan", "lun", "luo",
    "lv", "lve", "m", "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng", "mi", "mian", "miao", "mie",
    "min", "ming", "miu", "mo", "mou", "mu", "n", "na", "nai", "nan", "nang", "nao", "ne", "nei", "nen", "neng", "ng",
    "ni", "nian", "niang", "niao", "nie", "nin", "ning", "niu", "nong", "nou", "nu", "nuan", "nuo", "nv", "nve", "o",
    "ou", "pa", "pai", "pan", "pang", "pao", "pei", "pen", "peng", "pi", "pian", "piao", "pie", "pin", "ping", "po",
    "pou", "pu", "qi", "qia", "qian", "qiang", "qiao", "qie", "qin", "qing", "qiong", "qiu", "qu", "quan", "que",
    "qun", "ran", "rang", "rao", "re", "ren", "reng", "ri", "rong", "rou", "ru", "rua", "ruan", "rui", "run", "ruo",
    "sa", "sai", "san", "sang", "sao", "se", "sen", "seng", "sha", "shai", "shan", "shang", "shao", "she", "shei",
    "shen", "sheng", "shi", "shou", "shu", "shua", "shuai", "shuan", "shuang", "shui", "shun", "shuo", "si", "song",
    "sou", "su", "suan", "sui", "sun", "suo", "ta", "tai", "tan", "tang", "tao", "te", "tei", "teng", "ti", "tian",
    "tiao", "tie", "ting", "tong", "tou", "tu", "tuan", "tui", "tun", "tuo", "wa", "wai", "wan", "wang", "wei", "wen",
    "weng", "wo", "wu", "xi", "xia", "xian", "xiang", "xiao", "xie", "xin", "xing", "xiong", "xiu", "xu", "xuan",
    "xue", "xun", "ya", "yan", "yang", "yao", "ye", "yi", "yin", "ying", "yo", "yong", "you", "yu", "yuan", "yue",
    "yun", "za", "zai", "zan", "zang", "zao", "ze", "zei", "zen", "zeng", "zha", "zhai", "zhan", "zhang", "zhao",
    "zhe", "zhei", "zhen", "zheng", "zhi", "zhong", "zhou", "zhu", "zhua", "zhuai", "zhuan", "zhuang", "zhui", "zhun",
    "zhuo", "zi", "zong", "zou", "zu", "zuan", "zui", "zun", "zuo"};

// The binary search gives wrong answers on an unsorted list, so a misplaced entry stops the build.
// So does an array size set too large, since it leaves empty strings after "zuo".
static_assert(std::is_sorted(kSyllables.begin(), kSyllables.end()));

// Listed from weakest to strongest; `spoken_pinyin` compares these values to keep the stronger
// pause.
enum class Pause { none, comma, stop };

// The pause an ASCII or UTF-8 punctuation mark at `text[i]` stands for, and its length.
Pause pause_at(std::string_view text, std::size_t i, std::size_t& length) {
  // Marks are matched as whole byte sequences, so "，" takes three bytes in UTF-8 and "," one. A
  // doubled dash or ellipsis is simply read as two marks.
  static constexpr std::pair<std::string_view, Pause> kMarks[] = {
      {",", Pause::comma},  {";", Pause::comma},  {":", Pause::comma},     {"，", Pause::comma},
      {"、", Pause::comma}, {"；", Pause::comma}, {"：", Pause::comma},    {"—", Pause::comma},
      {".", Pause::stop},   {"!", Pause::stop},   {"?", Pause::stop},      {"。", Pause::stop},
      {"！", Pause::stop},  {"？", Pause::stop},  {"…", Pause::stop},      {"\n", Pause::stop},
  };
  for (const auto& [mark, pause] : kMarks) {
    // `substr` stops at the end of the text, so a mark cut off there does not match and nothing
    // past the end is read.
    if (text.substr(i, mark.size()) == mark) {
      length = mark.size();
      return pause;
    }
  }
  // One byte is right for ASCII; for a longer character the caller extends the length itself.
  length = 1;
  return Pause::none;
}

// ASCII only, whatever the locale. In "nü3" the "ü" therefore ends the word and nothing is spoken,
// while "nv3" passes.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Expects a lower-case syllable without its tone: "ma" is found, "Ma" and "ma3" are not.
bool is_mandarin_syllable(std::string_view syllable) {
  return std::binary_search(kSyllables.begin(), kSyllables.end(), syllable);
}

std::string spoken_pinyin(std::string_view text) {
  std::string out;
  Pause pending = Pause::none;
  auto add_pause = [&](Pause pause) {
    // A pause before the first syllable is dropped, and of several in a row the strongest stays:
    // "ma1,. ma2" gives "ma1. ma2".
    if (!out.empty() && pause > pending) pending = pause;
  };
  // The step is left to the body: each path must move `i` on by at least one byte, or the loop
  // would not end.
  for (std::size_t i = 0; i < text.size();) {
    if (is_letter(text[i])) {
      // A word: letters, then digits. Only "syllable + one tone digit 1-5" is spoken.
      std::size_t end = i;
      // Collected in lower case, so "Ma3" is looked up and written as "ma".
      std::string word;
      while (end < text.size() && is_letter(text[end])) word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[end++])));
      // Marks where the letters end, so that the digits after them can be counted.
      const std::size_t digits = end;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      // Exactly one digit: "ma", "ma12" and "ma6" all fail. The count is tested first, which
      // ensures that `text[digits]` exists.
      const bool toned = end - digits == 1 && text[digits] >= '1' && text[digits] <= '5';
      // A letter right after the digit, as in "ma3x", means a longer mixed run, so "ma3" is not
      // spoken.
      const bool joined = end < text.size() && is_letter(text[end]);
      if (toned && !joined && is_mandarin_syllable(word)) {
        // A word that is dropped never gets here and leaves `pending` alone, so the pauses around
        // it merge: "ma1, hello. ma2" gives "ma1. ma2".
        if (pending != Pause::none) out += pending == Pause::stop ? ". " : ", ";
        else if (!out.empty()) out += ' ';
        pending = Pause::none;
        out += word;
        out += text[digits];
      }
      // Moves past the letters and digits whether or not they were spoken, so a refused word is
      // not tried again from its middle.
      i = end;
      continue;
    }
    std::size_t length = 1;
    const Pause pause = pause_at(text, i, length);
    if (pause != Pause::none) {
      add_pause(pause);
    } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
      // Any other character: skipped whole (its UTF-8 continuation bytes with it).
      while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    }
    // Spaces, stray digits and other symbols are passed over without a trace; the spacing of the
    // output comes from the syllable branch alone.
    i += length;
  }
  // Written without a space, as nothing follows. A pause is pending only after a syllable, so text
  // with marks alone, such as "...", gives an empty string.
  if (pending != Pause::none) out += pending == Pause::stop ? "." : ",";
  return out;
}

}  // namespace vellomira::local_voice
