#!/usr/bin/env node
// Lists every occurrence of a polyphonic character in the course's passages and titles
// with the reading the reader shows and why (a table phrase, a rule, or the library's
// modern default), so that the readings of the whole course can be reviewed.
//
// Usage: node tools/review_readings.mjs [--all] [--defaults] [--summary] [content dir]
//   --all       every paragraph of the lessons, not only passages and titles
//   --defaults  only the occurrences left to the modern default, grouped by character
//   --summary   only the counts
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as pinyinLibrary from 'pinyin-pro';
import { readData, readCourseLines } from '../site/pinyin/build_readings.mjs';
import { createReadingsEngine } from '../site/pinyin/runtime/readings-engine.js';

const here = dirname(fileURLToPath(import.meta.url));
const REVIEWED_KINDS = new Set(['scripture', 'title', 'heading']);
const CONTEXT = 6;

// A character is polyphonic when the library knows more than one reading of it
// (a toneless variant of another reading does not count), or when our tables give it
// a reading the library does not know.
export function polyphonicTest(data) {
  const known = (ch) => {
    const [list = []] = pinyinLibrary.polyphonic(ch, { type: 'array' });
    const bare = (r) => r.normalize('NFD').replace(/\p{M}/gu, '');
    return list.filter((r) => bare(r) !== r || !list.some((t) => t !== r && bare(t) === r));
  };
  const extra = new Set();
  const note = (ch, reading) => { if (!known(ch).includes(reading)) extra.add(ch); };
  for (const rule of data.rules) note(rule.char, rule.reading);
  for (const [phrase, reading] of Object.entries(data.phrases)) {
    const syllables = reading.split(' ');
    [...phrase].forEach((ch, i) => note(ch, syllables[i]));
  }
  const cache = new Map();
  return (ch) => {
    if (!cache.has(ch)) cache.set(ch, known(ch).length > 1 || extra.has(ch));
    return cache.get(ch);
  };
}

export function review(contentDir, { all = false } = {}) {
  const data = readData(contentDir);
  const engine = createReadingsEngine(pinyinLibrary, data);
  const polyphonic = polyphonicTest(data);
  const occurrences = [];
  for (const line of readCourseLines(contentDir)) {
    if (!all && !REVIEWED_KINDS.has(line.kind)) continue;
    const entries = engine.readingsOf(line.text);
    entries.forEach((entry, i) => {
      if (!entry.reading || !polyphonic(entry.text)) return;
      const context = entries.slice(Math.max(0, i - CONTEXT), i).map((e) => e.text).join('') +
        `【${entry.text}】` + entries.slice(i + 1, i + 1 + CONTEXT).map((e) => e.text).join('');
      const why = entry.why.kind === 'table' ? `table ${entry.why.phrase}` : entry.why.kind === 'rule' ? `rule ${entry.why.rule}` : 'default';
      occurrences.push({ where: `${line.file}:${line.line}`, kind: line.kind, char: entry.text, reading: entry.reading, by: entry.why.kind, why, context });
    });
  }
  const counts = { occurrences: occurrences.length, table: 0, rule: 0, default: 0 };
  for (const o of occurrences) counts[o.by]++;
  return { occurrences, counts };
}

function main() {
  const args = process.argv.slice(2);
  const flags = new Set(args.filter((a) => a.startsWith('--')));
  const contentDir = args.find((a) => !a.startsWith('--')) || join(here, '..', 'site', 'content');
  const { occurrences, counts } = review(contentDir, { all: flags.has('--all') });
  if (flags.has('--defaults')) {
    const byChar = new Map();
    for (const o of occurrences.filter((x) => x.by === 'default')) {
      if (!byChar.has(o.char)) byChar.set(o.char, []);
      byChar.get(o.char).push(o);
    }
    for (const [ch, list] of [...byChar].sort((a, b) => b[1].length - a[1].length)) {
      console.log(`${ch} ${list.length}× default ${[...new Set(list.map((o) => o.reading))].join('/')}`);
      for (const o of list) console.log(`\t${o.where}\t${o.reading}\t${o.context}`);
    }
  } else if (!flags.has('--summary')) {
    console.log('where\tkind\tcharacter\treading\twhy\tcontext');
    for (const o of occurrences) console.log([o.where, o.kind, o.char, o.reading, o.why, o.context].join('\t'));
  }
  const share = (n) => (counts.occurrences ? ((100 * n) / counts.occurrences).toFixed(1) : '0.0');
  console.log(`polyphonic occurrences: ${counts.occurrences}; by table: ${counts.table} (${share(counts.table)}%), ` +
    `by rule: ${counts.rule} (${share(counts.rule)}%), by default: ${counts.default} (${share(counts.default)}%)`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
