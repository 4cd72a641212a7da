// Writes the classical readings for the page's reading engine into the built site:
//   <site>/pinyin/readings.json        { phrases: { phrase: "syllables" }, rules: [...],
//                                        unlisted: { character: "syllable" } }
//   <site>/pinyin/readings-engine.js   the engine (runtime/), a page module
// from the content folder's classical-readings.tsv (phrases) and
// classical-reading-rules.tsv (a character in a context). The build stops on an entry
// whose phrase or rule no longer occurs in the course, or whose reading no dictionary of
// the Unicode Han database records for that character. classical-reading-defaults.tsv
// (places where the modern default was reviewed and holds) is checked the same way but
// is not sent to the page: only the review tool reads it.
// Usage: node build_readings.mjs <content dir> <site dir>
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as pinyinLibrary from 'pinyin-pro';
import { writeIfChanged } from '../build_tools/write_if_changed.mjs';
import { loadUnihanReadings } from './unihan.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const READINGS_FILE = 'classical-readings.tsv';
export const RULES_FILE = 'classical-reading-rules.tsv';
export const DEFAULTS_FILE = 'classical-reading-defaults.tsv';
const HAN = /\p{Script=Han}/u;

// Shorthands of the rules' contexts.
const CONTEXT_WORDS = {
  '{end}': '(?:[，。；：！？、”’」』）…—]|$)',
  '{start}': '(?:^|[，。；：！？、“‘「『（]|[。！？][”’」』]|\\s)',
  '{han}': '\\p{Script=Han}',
};

function tsvLines(text, file, columns, handle) {
  text.split('\n').forEach((line, i) => {
    if (!line.trim() || line.startsWith('#')) return;
    const fields = line.split('\t').map((f) => f.trim());
    const where = `${file} line ${i + 1}`;
    if (fields.length < columns || fields.slice(0, columns).some((f) => !f)) {
      throw new Error(`${where}: ${columns} fields separated by tabs are needed`);
    }
    handle(fields, where);
  });
}

// Lines: phrase TAB readings TAB source; "#" starts a comment line. Every entry needs a
// source and one syllable per character, so a typo cannot shift readings onto the
// wrong characters.
export function parseReadings(text) {
  const readings = {};
  text.split('\n').forEach((line, i) => {
    if (!line.trim() || line.startsWith('#')) return;
    const [phrase = '', reading = '', source = ''] = line.split('\t').map((f) => f.trim());
    const where = `${READINGS_FILE} line ${i + 1}`;
    const syllables = reading.split(/\s+/).filter(Boolean);
    if (!phrase || !source) throw new Error(`${where}: phrase, readings and source are separated by tabs`);
    if (syllables.length !== [...phrase].length) {
      throw new Error(`${where}: ${[...phrase].length} characters but ${syllables.length} syllables`);
    }
    if (Object.prototype.hasOwnProperty.call(readings, phrase)) throw new Error(`${where}: "${phrase}" is listed twice`);
    readings[phrase] = syllables.join(' ');
  });
  return readings;
}

// Lines: context TAB reading TAB source. The context is the character in 【】 with
// what must stand before and after it, as regular expressions with the shorthands
// {end} (punctuation or the end of the text), {start} and {han}: 则【见】{end}.
// A context in the rules' form, 则【见】{end}, as { char, before, after } with the shorthands
// expanded; the word lookup's glossary marks its senses for a place the same way.
export function parseContext(context, where) {
  const m = /^(.*)【(.)】(.*)$/u.exec(context);
  if (!m) throw new Error(`${where}: the context marks one character with 【】`);
  const expand = (part) => part.replace(/\{\w+\}/g, (word) => {
    if (!CONTEXT_WORDS[word]) throw new Error(`${where}: unknown shorthand ${word}`);
    return CONTEXT_WORDS[word];
  });
  const parsed = { char: m[2], before: expand(m[1]), after: expand(m[3]) };
  try {
    new RegExp(`(${parsed.before})${parsed.char}(?=${parsed.after})`, 'u');
  } catch (e) {
    throw new Error(`${where}: ${e.message}`);
  }
  return parsed;
}

export function parseRules(text, file = RULES_FILE) {
  const rules = [];
  tsvLines(text, file, 3, ([context, reading, source], where) => {
    const { char, before, after } = parseContext(context, where);
    const rule = { id: context, char, reading, before, after };
    if (file !== RULES_FILE) rule.source = source;
    if (/\s/.test(reading)) throw new Error(`${where}: a rule gives one syllable`);
    // A confirmed default may list one context for each reading the default gives there.
    if (rules.some((r) => r.id === context && (file === RULES_FILE || r.reading === reading))) {
      throw new Error(`${where}: "${context}" is listed twice`);
    }
    rules.push(rule);
  });
  return rules;
}

export function readReadings(contentDir) {
  return parseReadings(readFileSync(join(contentDir, READINGS_FILE), 'utf8'));
}

// Confirmed defaults: lines like the rules' (context TAB reading TAB source), each saying
// that where its context matches and the modern default gives that reading, the default
// was reviewed and is the classical reading too. Read by the review tool and the build check.
export function readConfirmedDefaults(contentDir) {
  const path = join(contentDir, DEFAULTS_FILE);
  return existsSync(path) ? parseRules(readFileSync(path, 'utf8'), DEFAULTS_FILE) : [];
}

// The sources of the rules, by rule id, for the review tool (the page does not need them).
export function ruleSources(contentDir) {
  const sources = new Map();
  const path = join(contentDir, RULES_FILE);
  if (!existsSync(path)) return sources;
  tsvLines(readFileSync(path, 'utf8'), RULES_FILE, 3, ([context, , source]) => sources.set(context, source));
  return sources;
}

export function phraseSources(contentDir) {
  const sources = new Map();
  tsvLines(readFileSync(join(contentDir, READINGS_FILE), 'utf8'), READINGS_FILE, 3, ([phrase, , source]) => sources.set(phrase, source));
  return sources;
}

export function readData(contentDir) {
  const rulesPath = join(contentDir, RULES_FILE);
  return {
    phrases: readReadings(contentDir),
    rules: existsSync(rulesPath) ? parseRules(readFileSync(rulesPath, 'utf8')) : [],
    unlisted: unlistedReadings(readCourseLines(contentDir)),
  };
}

// The course's Han characters that the pinyin library cannot read at all (newer
// Simplified forms such as 𫛣 for 鴥, 䯄 for 騧), each with the usual reading the
// Unicode Han database gives it or its Traditional form. Without one the page shows
// no ruby there and the voice skips the character; a phrase or a rule still holds over it.
export function unlistedReadings(lines, unihan = loadUnihanReadings(), library = pinyinLibrary) {
  const unlisted = {};
  const seen = new Set();
  for (const { text } of lines) {
    for (const ch of text) {
      if (seen.has(ch) || !HAN.test(ch)) continue;
      seen.add(ch);
      const [read] = library.pinyin(ch, { type: 'array', toneSandhi: false });
      if (read && !HAN.test(read)) continue;
      const usual = unihan.usualReadingOf(ch);
      if (usual) unlisted[ch] = usual;
    }
  }
  return unlisted;
}

// Every line of text the course shows: volume and lesson titles, day headings and
// paragraphs, as { file, line, kind, text } (kind: title, heading, scripture, summary,
// discussion, note or text).
export function readCourseLines(contentDir) {
  const out = [];
  const volumes = readdirSync(contentDir).filter((d) => /^vellomiratheon-\d\d$/.test(d)).sort();
  for (const volume of volumes) {
    for (const name of readdirSync(join(contentDir, volume)).filter((f) => f.endsWith('.txt')).sort()) {
      const file = `${volume}/${name}`;
      let inBody = false;
      readFileSync(join(contentDir, file), 'utf8').split('\n').forEach((raw, i) => {
        const line = raw.trim();
        if (!line) return;
        if (!inBody) {
          if (line === '---') inBody = true;
          else if (line.startsWith('title:')) out.push({ file, line: i + 1, kind: 'title', text: line.slice(6).trim() });
          return;
        }
        let m;
        if ((m = /^##\s*(.*)$/.exec(line))) out.push({ file, line: i + 1, kind: 'heading', text: m[1] });
        else if ((m = /^\{(\w+)\}\s*(.*)$/.exec(line))) out.push({ file, line: i + 1, kind: m[1], text: m[2] });
        else out.push({ file, line: i + 1, kind: 'text', text: line });
      });
    }
  }
  return out;
}

// Entries that no longer apply anywhere in the course, as messages.
export function staleEntries(data, lines, confirmed = []) {
  const texts = lines.map((l) => l.text);
  const stale = [];
  for (const phrase of Object.keys(data.phrases)) {
    if (!texts.some((t) => t.includes(phrase))) stale.push(`${READINGS_FILE}: "${phrase}" no longer occurs in the course`);
  }
  for (const rule of data.rules) {
    const pattern = new RegExp(`(${rule.before})${rule.char}(?=${rule.after})`, 'u');
    if (!texts.some((t) => pattern.test(t))) stale.push(`${RULES_FILE}: "${rule.id}" no longer matches the course`);
  }
  for (const rule of confirmed) {
    const pattern = new RegExp(`(${rule.before})${rule.char}(?=${rule.after})`, 'u');
    if (!texts.some((t) => pattern.test(t))) stale.push(`${DEFAULTS_FILE}: "${rule.id}" no longer matches the course`);
  }
  return stale;
}

// A rule's source that glosses the sound itself in a classical commentary: its work is
// named first and it gives a homophone (音X) or a spelling (XX反, XX切); or a rime book's
// spelling (XX切), the book named first. The modern dictionaries lack some readings such
// sources give (数罟 cù, 盖 = 盍 hé).
const COMMENTARY = /^(?:朱熹|赵岐|郑玄|何晏|杜预|王逸|孔颖达|陆德明|《经典释文》|颜师古|司马贞|高诱|韦昭)/u;
const SOUND_GLOSS = /音.|.{2}[反切]/u;
// The rime books spell every reading they list (思 in 志韵, 相吏切 = sì), including the
// departing-tone readings of verse that the modern dictionaries dropped.
const RIME_BOOK = /^《(?:广韵|集韵)》/u;
const RIME_SPELLING = /\p{Script=Han}{2}切/u;
export const commentaryGlossesSound = (source) =>
  (COMMENTARY.test(source || '') && SOUND_GLOSS.test(source)) || (RIME_BOOK.test(source || '') && RIME_SPELLING.test(source));

// The characters a source says the received text has where the course's text is miscopied
// (醘妻 for 艳妻: “通行本作“艳””): the place is read as the received character is.
const RECEIVED = /通行本作“(\p{Script=Han})”/gu;
export const receivedCharacters = (source) => [...(source || '').matchAll(RECEIVED)].map((m) => m[1]);

// Readings that no dictionary records for their character, as messages. A rule whose
// source is a commentary's sound gloss stands on that gloss; an entry whose source names
// the received text's character stands on that character's readings.
export function unattestedReadings(data, unihan, confirmed = [], ruleSourceOf = new Map(), phraseSourceOf = new Map()) {
  const wrong = [];
  const check = (ch, reading, where, source, glossCounts = true) => {
    if (!HAN.test(ch)) return;
    const known = unihan.readingsOf(ch);
    const r = reading.normalize('NFC');
    if (known.has(r) || (glossCounts && commentaryGlossesSound(source))) return;
    if (receivedCharacters(source).some((c) => unihan.readingsOf(c).has(r))) return;
    wrong.push(`${where}: ${ch} ${reading} is not a recorded reading (${[...known].join(' ') || 'none'})`);
  };
  for (const [phrase, reading] of Object.entries(data.phrases)) {
    const syllables = reading.split(' ');
    [...phrase].forEach((ch, i) => check(ch, syllables[i], `${READINGS_FILE} "${phrase}"`, phraseSourceOf.get(phrase), false));
  }
  for (const rule of data.rules) check(rule.char, rule.reading, `${RULES_FILE} "${rule.id}"`, ruleSourceOf.get(rule.id));
  for (const rule of confirmed) check(rule.char, rule.reading, `${DEFAULTS_FILE} "${rule.id}"`);
  return wrong;
}

function main() {
  const [, , contentDir, siteDir] = process.argv;
  if (!contentDir || !siteDir) {
    console.error('usage: node build_readings.mjs <content dir> <site dir>');
    process.exit(2);
  }
  let data;
  try {
    data = readData(contentDir);
    const confirmed = readConfirmedDefaults(contentDir);
    const problems = [...staleEntries(data, readCourseLines(contentDir), confirmed),
      ...unattestedReadings(data, loadUnihanReadings(), confirmed, ruleSources(contentDir), phraseSources(contentDir))];
    if (problems.length) throw new Error(problems.join('\n'));
  } catch (e) {
    console.error(`build_readings.mjs: ${e.message}`);
    process.exit(1);
  }
  writeIfChanged(join(siteDir, 'pinyin', 'readings.json'), JSON.stringify(data));
  writeIfChanged(join(siteDir, 'pinyin', 'readings-engine.js'), readFileSync(join(here, 'runtime', 'readings-engine.js'), 'utf8'));
  console.log(`classical readings: ${Object.keys(data.phrases).length} phrases, ${data.rules.length} rules`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
