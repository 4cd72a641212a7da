#!/usr/bin/env node
// Lists the characters of the course's passages, most frequent first, with the reading the
// reader gives them most often there and what the word lookup shows first for them: the
// course's own sense (from classical-senses.tsv or classical-glossary.tsv, marked 古) or,
// where the course has none, the general dictionary's first real sense (marked 今), which
// a learner then meets as if it were the classical one. Grows the glossary a character at
// a time, from the characters a learner clicks most.
//
// Usage: node tools/review_glossary.mjs [--all] [--limit N] [--skip N] [--context] [--summary] [content dir]
//   --all       every character, also those the course already explains
//   --limit N   the first N characters listed (default 60)
//   --skip N    start after the first N of the list (to share the review out)
//   --context   also the Unicode Han database's kDefinition and up to three places in the
//               passages, each with the reading given there, so a gloss can follow the text
//   --summary   only the counts
//   --check     only the build's own checks of the glossary (format, source, words in use,
//               the Unicode Han database's definitions quoted as the data has them)
import { readFileSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as pinyinLibrary from 'pinyin-pro';
import { readData, readCourseLines } from '../site/pinyin/build_readings.mjs';
import { createReadingsEngine } from '../site/pinyin/runtime/readings-engine.js';
import { loadCedict, loadUnihan, misquotedDefinitions, parseSenses, readCourseText, unusedWords, GLOSSARY_FILE, SENSES_FILE } from '../site/lookup/build_lookup.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const UNIHAN_DIR = '/usr/share/unicode';
const HAN = /\p{Script=Han}/u;
// Entries that only name, abbreviate or point elsewhere; the pop-over puts them last.
const NOISE = /^(surname |abbr\. for |(old |archaic |ancient )?variant of |see |used in |\(old\) variant of )/i;

export function reviewGlossary(contentDir, nodeModules) {
  const engine = createReadingsEngine(pinyinLibrary, readData(contentDir));
  const course = parseSenses(readFileSync(join(contentDir, SENSES_FILE), 'utf8'));
  const glossaryPath = join(contentDir, GLOSSARY_FILE);
  if (existsSync(glossaryPath)) {
    for (const [word, list] of parseSenses(readFileSync(glossaryPath, 'utf8'), GLOSSARY_FILE)) {
      course.set(word, [...(course.get(word) || []), ...list]);
    }
  }
  const cedict = loadCedict(nodeModules);
  const chars = new Map();
  // The passages themselves, not the line naming them (诵读经文：《论语·学而篇》).
  const passages = readCourseLines(contentDir).filter((l) => l.kind === 'scripture' && !l.text.startsWith('诵读经文'));
  // The course's words of two characters or more that the passages hold, and the places
  // where a sense given for a context is the one shown first.
  const words = [...course.keys()].filter((w) => [...w].length > 1 && passages.some((l) => l.text.includes(w)));
  let contextSenses = 0;
  let placesByContext = 0;
  for (const list of course.values()) {
    for (const entry of list) {
      if (!entry[5]) continue;
      contextSenses++;
      const pattern = new RegExp(`(${entry[5][0]})${entry[0]}(?=${entry[5][1]})`, 'gu');
      for (const line of passages) placesByContext += (line.text.match(pattern) || []).length;
    }
  }
  for (const line of passages) {
    let at = -1;
    for (const entry of engine.readingsOf(line.text)) {
      at++;
      if (!HAN.test(entry.text)) continue;
      if (!chars.has(entry.text)) chars.set(entry.text, { char: entry.text, count: 0, readings: new Map(), places: [] });
      const c = chars.get(entry.text);
      c.count++;
      // Places from different lines, so the few shown are not one line's repeats.
      if (c.places.length < 3 && !c.places.some((p) => p.line === line.text)) {
        c.places.push({ line: line.text, at, reading: entry.reading });
      }
      c.readings.set(entry.reading, (c.readings.get(entry.reading) || 0) + 1);
    }
  }
  const rows = [...chars.values()].map((c) => {
    const reading = [...c.readings].sort((a, b) => b[1] - a[1])[0][0];
    const own = course.get(c.char) || [];
    const general = (cedict.get(c.char) || []).filter((e) => !e[2].split(' / ').every((s) => NOISE.test(s)) && !/^\p{Lu}/u.test(e[1]));
    const first = own.find((e) => e[1] === reading) || own[0] || general.find((e) => e[1] === reading) || general[0];
    return { ...c, reading, course: own.length > 0, first: first ? first[2] : '' };
  }).sort((a, b) => b.count - a.count || (a.char < b.char ? -1 : 1));
  const occurrences = rows.reduce((n, r) => n + r.count, 0);
  const covered = rows.filter((r) => r.course);
  return {
    rows,
    counts: { characters: rows.length, withCourseSense: covered.length, occurrences,
      occurrencesWithCourseSense: covered.reduce((n, r) => n + r.count, 0),
      words: words.length, contextSenses, placesByContext },
  };
}

function main() {
  const args = process.argv.slice(2);
  const flags = new Set(args.filter((a) => a.startsWith('--')));
  const limitAt = args.indexOf('--limit');
  const limit = limitAt >= 0 ? Number(args[limitAt + 1]) : 60;
  const skipAt = args.indexOf('--skip');
  const skip = skipAt >= 0 ? Number(args[skipAt + 1]) : 0;
  const contentDir = args.find((a, i) => !a.startsWith('--') && !['--limit', '--skip'].includes(args[i - 1])) ||
    join(here, '..', 'site', 'content');
  if (flags.has('--check')) {
    // The same checks the site build makes, without building the site.
    try {
      const text = readFileSync(join(contentDir, GLOSSARY_FILE), 'utf8');
      const glossary = parseSenses(text, GLOSSARY_FILE);
      const unused = unusedWords(glossary, readCourseText(contentDir));
      if (unused.length) throw new Error(`${GLOSSARY_FILE}: not used by the course: ${unused.join(' ')}`);
      const misquoted = misquotedDefinitions(text, (wanted) => loadUnihan(UNIHAN_DIR, wanted));
      if (misquoted.length) throw new Error(`${GLOSSARY_FILE}: kDefinition not quoted as the Unicode Han database has it:\n${misquoted.join('\n')}`);
      console.log(`${GLOSSARY_FILE}: ${[...glossary.values()].reduce((n, l) => n + l.length, 0)} entries, all well formed and in use`);
    } catch (e) {
      console.error(e.message);
      process.exitCode = 1;
    }
    return;
  }
  const { rows, counts } = reviewGlossary(contentDir, join(here, '..', 'node_modules'));
  if (!flags.has('--summary')) {
    const shown = (flags.has('--all') ? rows : rows.filter((r) => !r.course)).slice(skip, skip + limit);
    const unihan = flags.has('--context') ? loadUnihan(UNIHAN_DIR, new Set(shown.map((r) => r.char))) : null;
    for (const r of shown) {
      console.log(`${r.char}\t${r.count}×\t${r.reading}\t${r.course ? '古' : '今'}\t${r.first.slice(0, 90)}`);
      if (!unihan) continue;
      console.log(`\tkDefinition: ${unihan.get(r.char)?.definition || '(none)'}`);
      for (const p of r.places) {
        const chars = [...p.line];
        const before = chars.slice(Math.max(0, p.at - 12), p.at).join('');
        const after = chars.slice(p.at + 1, p.at + 13).join('');
        console.log(`\t${p.reading}\t${before}【${r.char}】${after}`);
      }
    }
  }
  const share = (n, of) => (of ? ((100 * n) / of).toFixed(1) : '0.0');
  console.log(`passage characters: ${counts.characters}; with a course sense: ${counts.withCourseSense} ` +
    `(${share(counts.occurrencesWithCourseSense, counts.occurrences)}% of ${counts.occurrences} occurrences); ` +
    `course words in the passages: ${counts.words}; senses for a context: ${counts.contextSenses}, deciding ${counts.placesByContext} places`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
