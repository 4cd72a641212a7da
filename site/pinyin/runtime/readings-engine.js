// The reader's one reading engine: the readings of Simplified text, character by
// character, from the pinyin library's modern defaults corrected by the course's
// classical readings: rules (a character in a context) and then phrases (a whole
// phrase's readings), the phrase winning where both apply. Every feature that shows,
// searches or speaks readings goes through it: the page with the library it loaded,
// the build and the review tool with the same library from node_modules.
//
// data: { phrases: { phrase: "du1 yin1 ..." as tone-marked syllables joined by spaces },
//         rules: [{ id, char, reading, before, after }] } (see build_readings.mjs)

const HAN = /\p{Script=Han}/u;
const TONE_MARKS = {
  ā: ['a', 1], á: ['a', 2], ǎ: ['a', 3], à: ['a', 4],
  ē: ['e', 1], é: ['e', 2], ě: ['e', 3], è: ['e', 4],
  ī: ['i', 1], í: ['i', 2], ǐ: ['i', 3], ì: ['i', 4],
  ō: ['o', 1], ó: ['o', 2], ǒ: ['o', 3], ò: ['o', 4],
  ū: ['u', 1], ú: ['u', 2], ǔ: ['u', 3], ù: ['u', 4],
  ǖ: ['v', 1], ǘ: ['v', 2], ǚ: ['v', 3], ǜ: ['v', 4], ü: ['v', 0],
  ń: ['n', 2], ň: ['n', 3], ǹ: ['n', 4], ḿ: ['m', 2],
};

// "yuè" -> "yue4", "nǚ" -> "nv3", "de" -> "de5": the form speech synthesizers read.
export function toneNumbered(syllable) {
  let tone = 5;
  let letters = '';
  for (const ch of syllable.normalize('NFC')) {
    const mark = TONE_MARKS[ch];
    if (mark) {
      letters += mark[0];
      if (mark[1]) tone = mark[1];
    } else {
      letters += ch.toLowerCase();
    }
  }
  return letters + tone;
}

// "yuè" -> "yue": the toneless form that pinyin search matches.
export function toneless(syllable) {
  return toneNumbered(syllable).slice(0, -1);
}

const HAN_DIGITS = '零一二三四五六七八九';
const COMMA_MARKS = /[，、；：,;:—]/;
const STOP_MARKS = /[。！？!?…\n]/;

// A run of digits as it is read aloud: a year or a long number digit by digit
// ("2025年" 二零二五), anything else by place (80 八十, 105 一百零五, 12 十二).
export function numberInHan(digits, next) {
  if (digits.length > 4 || next === '年' || (digits.length > 1 && digits[0] === '0')) {
    return [...digits].map((d) => HAN_DIGITS[d]).join('');
  }
  const n = String(Number(digits));
  if (n === '0') return '零';
  const units = ['', '十', '百', '千'];
  let out = '';
  let zero = false;
  for (let i = 0; i < n.length; i++) {
    const d = Number(n[i]);
    const unit = units[n.length - 1 - i];
    if (d === 0) {
      zero = true;
      continue;
    }
    if (zero) out += '零';
    zero = false;
    if (!(d === 1 && unit === '十' && i === 0)) out += HAN_DIGITS[d];
    out += unit;
  }
  return out;
}

// A rule's context as one pattern: the characters before (group 1), the character.
function compileRule(rule) {
  const pattern = `(${rule.before || ''})${rule.char}(?=${rule.after || ''})`;
  return { ...rule, pattern: new RegExp(pattern, 'gu') };
}

export function createReadingsEngine(library, data) {
  const phrases = new Map();
  let longest = 0;
  for (const [phrase, reading] of Object.entries(data.phrases || {})) {
    const chars = Array.from(phrase);
    const first = chars[0];
    if (!phrases.has(first)) phrases.set(first, []);
    phrases.get(first).push({ chars, readings: reading.split(' '), phrase });
    longest = Math.max(longest, chars.length);
  }
  for (const list of phrases.values()) list.sort((a, b) => b.chars.length - a.chars.length);
  const rules = (data.rules || []).map(compileRule);
  const ruleChars = new Set(rules.map((r) => r.char));

  // The modern defaults, one per character of `chars` (the library counts by code point
  // too). Dictionary tones: a recited classical text is marked without tone sandhi.
  function defaults(text, chars) {
    const items = library.pinyin(text, { type: 'array', toneSandhi: false });
    return chars.map((ch, i) => (HAN.test(ch) && items[i] && !HAN.test(items[i]) ? items[i] : null));
  }

  // Code unit offsets -> character index, for rule matches.
  function charIndexOf(text, chars) {
    const at = new Map();
    let unit = 0;
    chars.forEach((ch, i) => {
      at.set(unit, i);
      unit += ch.length;
    });
    return at;
  }

  function readingsOf(text) {
    const chars = Array.from(text);
    const readings = defaults(text, chars);
    const why = readings.map((r) => (r ? { kind: 'default' } : null));

    const present = new Set(chars.filter((ch) => ruleChars.has(ch)));
    if (present.size) {
      const index = charIndexOf(text, chars);
      for (const rule of rules) {
        // Most rules name a character this text does not have: no pattern to run.
        if (!present.has(rule.char)) continue;
        rule.pattern.lastIndex = 0;
        for (let m; (m = rule.pattern.exec(text));) {
          const i = index.get(m.index + m[1].length);
          // Rules are listed from the most to the least specific: the first one holds.
          if (i !== undefined && (!why[i] || why[i].kind === 'default')) {
            readings[i] = rule.reading;
            why[i] = { kind: 'rule', rule: rule.id };
          }
          // Past the whole character: a rule may name one outside the Basic Plane (𫗦),
          // two code units that a search from its second one would find again.
          rule.pattern.lastIndex = m.index + m[1].length + rule.char.length;
        }
      }
    }

    // Phrases: the longest entry starting at each character; later (overlapping) phrases
    // do not undo one already applied.
    const byPhrase = new Array(chars.length).fill(false);
    for (let i = 0; i < chars.length; i++) {
      const candidates = phrases.get(chars[i]);
      if (!candidates) continue;
      for (const entry of candidates) {
        const n = entry.chars.length;
        if (i + n > chars.length) continue;
        let same = true;
        for (let k = 1; k < n && same; k++) same = chars[i + k] === entry.chars[k];
        if (!same) continue;
        for (let k = 0; k < n; k++) {
          if (byPhrase[i + k] || !HAN.test(chars[i + k])) continue;
          readings[i + k] = entry.readings[k];
          why[i + k] = { kind: 'table', phrase: entry.phrase };
          byPhrase[i + k] = true;
        }
        break;
      }
    }

    return chars.map((ch, i) => ({
      text: ch,
      reading: readings[i],
      numbered: readings[i] ? toneNumbered(readings[i]) : null,
      why: why[i],
    }));
  }

  // What the Mandarin voice reads for `text`: tone-numbered syllables ("xue2 er2"),
  // "," and "." for the pauses of the punctuation, numbers read as Chinese numbers;
  // Latin letters and other symbols are left out rather than spelled.
  function speechPinyin(text) {
    const spelled = text.replace(/[0-9]+/g, (digits, at) => numberInHan(digits, text[at + digits.length]));
    let out = '';
    let pause = '';
    for (const entry of readingsOf(spelled)) {
      if (entry.numbered) {
        out += (out ? (pause ? `${pause} ` : ' ') : '') + entry.numbered;
        pause = '';
      } else if (out && STOP_MARKS.test(entry.text)) {
        pause = '.';
      } else if (out && COMMA_MARKS.test(entry.text) && pause !== '.') {
        pause = ',';
      }
    }
    return out + pause;
  }

  return { readingsOf, speechPinyin, longestPhrase: longest };
}
