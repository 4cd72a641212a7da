#!/usr/bin/env node
// Lists every occurrence of a polyphonic character in the course's passages and titles
// with the reading the reader shows and its decision: a table phrase, a rule over the
// context, a confirmed default (classical-reading-defaults.tsv: the modern default was
// reviewed there and holds), or unreviewed (the default, nobody has looked at it yet);
// each with its source. Occurrences are grouped by character and by context pattern
// (the phrase, the rule, the confirmed entry, or for unreviewed ones the next character),
// so that the readings of the whole course can be reviewed a pattern at a time.
//
// Usage: node tools/review_readings.mjs [--all] [--unreviewed] [--places] [--summary] [content dir]
//   --all         every paragraph of the lessons, not only passages and titles
//   --unreviewed  only the groups not yet reviewed
//   --places      every place of each group (without it: up to three examples)
//   --summary     only the counts
//   --chars=为与  only the places of these characters
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as pinyinLibrary from 'pinyin-pro';
import { readData, readCourseLines, readConfirmedDefaults, ruleSources, phraseSources } from '../site/pinyin/build_readings.mjs';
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

// The confirmed-default entry covering the place at `index` of `text`, or null.
function confirmedAt(confirmed, text, unitIndex, reading) {
  for (const entry of confirmed) {
    if (entry.reading !== reading) continue;
    entry.pattern.lastIndex = 0;
    for (let m; (m = entry.pattern.exec(text));) {
      const at = m.index + m[1].length;
      if (at === unitIndex) return entry;
      if (at > unitIndex) break;
      entry.pattern.lastIndex = at + entry.char.length;
    }
  }
  return null;
}

export function review(contentDir, { all = false } = {}) {
  const data = readData(contentDir);
  const engine = createReadingsEngine(pinyinLibrary, data);
  const polyphonic = polyphonicTest(data);
  const rules = ruleSources(contentDir);
  const phrases = phraseSources(contentDir);
  const confirmedByChar = new Map();
  for (const entry of readConfirmedDefaults(contentDir)) {
    const compiled = { ...entry, pattern: new RegExp(`(${entry.before})${entry.char}(?=${entry.after})`, 'gu') };
    if (!confirmedByChar.has(entry.char)) confirmedByChar.set(entry.char, []);
    confirmedByChar.get(entry.char).push(compiled);
  }
  const occurrences = [];
  for (const line of readCourseLines(contentDir)) {
    if (!all && !REVIEWED_KINDS.has(line.kind)) continue;
    const entries = engine.readingsOf(line.text);
    let unit = 0;
    entries.forEach((entry, i) => {
      const at = unit;
      unit += entry.text.length;
      if (!entry.reading || !polyphonic(entry.text)) return;
      const context = entries.slice(Math.max(0, i - CONTEXT), i).map((e) => e.text).join('') +
        `【${entry.text}】` + entries.slice(i + 1, i + 1 + CONTEXT).map((e) => e.text).join('');
      let by;
      let pattern;
      let source;
      if (entry.why.kind === 'table') {
        by = 'table';
        pattern = entry.why.phrase;
        source = phrases.get(pattern);
      } else if (entry.why.kind === 'rule') {
        by = 'rule';
        pattern = entry.why.rule;
        source = rules.get(pattern);
      } else {
        const confirmed = confirmedAt(confirmedByChar.get(entry.text) || [], line.text, at, entry.reading);
        by = confirmed ? 'confirmed' : 'unreviewed';
        pattern = confirmed ? confirmed.id : `【${entry.text}】${entries[i + 1] ? entries[i + 1].text : '{end}'}`;
        source = confirmed ? confirmed.source : '';
      }
      occurrences.push({ where: `${line.file}:${line.line}`, kind: line.kind, char: entry.text, reading: entry.reading,
        by, pattern, source: source || '', context });
    });
  }
  const counts = { occurrences: occurrences.length, table: 0, rule: 0, confirmed: 0, unreviewed: 0 };
  for (const o of occurrences) counts[o.by]++;
  return { occurrences, counts };
}

// Occurrences grouped by character (most frequent first), then by decision and pattern.
export function groupOccurrences(occurrences) {
  const byChar = new Map();
  for (const o of occurrences) {
    if (!byChar.has(o.char)) byChar.set(o.char, new Map());
    const groups = byChar.get(o.char);
    const key = `${o.by}\t${o.pattern}\t${o.reading}`;
    if (!groups.has(key)) groups.set(key, { by: o.by, pattern: o.pattern, reading: o.reading, source: o.source, places: [] });
    groups.get(key).places.push(o);
  }
  return [...byChar]
    .map(([char, groups]) => ({ char, count: [...groups.values()].reduce((n, g) => n + g.places.length, 0),
      groups: [...groups.values()].sort((a, b) => b.places.length - a.places.length) }))
    .sort((a, b) => b.count - a.count || (a.char < b.char ? -1 : 1));
}

export function summaryLine(counts) {
  const share = (n) => (counts.occurrences ? ((100 * n) / counts.occurrences).toFixed(1) : '0.0');
  return `polyphonic occurrences: ${counts.occurrences}; by table: ${counts.table} (${share(counts.table)}%), ` +
    `by rule: ${counts.rule} (${share(counts.rule)}%), confirmed default: ${counts.confirmed} (${share(counts.confirmed)}%), ` +
    `unreviewed: ${counts.unreviewed} (${share(counts.unreviewed)}%)`;
}

function main() {
  const args = process.argv.slice(2);
  const flags = new Set(args.filter((a) => a.startsWith('--')).map((a) => a.split('=')[0]));
  const chars = new Set([...(args.find((a) => a.startsWith('--chars=')) || '').slice('--chars='.length)]);
  const contentDir = args.find((a) => !a.startsWith('--')) || join(here, '..', 'site', 'content');
  const { occurrences, counts } = review(contentDir, { all: flags.has('--all') });
  if (!flags.has('--summary')) {
    const shown = occurrences.filter((o) => (!flags.has('--unreviewed') || o.by === 'unreviewed') &&
      (!chars.size || chars.has(o.char)));
    for (const { char, count, groups } of groupOccurrences(shown)) {
      console.log(`${char}\t${count}×`);
      for (const g of groups) {
        console.log(`\t${g.by}\t${g.reading}\t${g.places.length}×\t${g.pattern}\t${g.source || (g.by === 'unreviewed' ? 'NOT REVIEWED' : '')}`);
        // The same context repeats in headings and recitations: each shown once, with its count.
        const distinct = new Map();
        for (const o of g.places) {
          if (!distinct.has(o.context)) distinct.set(o.context, { first: o, n: 0 });
          distinct.get(o.context).n++;
        }
        const listed = [...distinct.values()];
        for (const { first, n } of flags.has('--places') ? listed : listed.slice(0, 3)) {
          console.log(`\t\t${first.where}\t${first.context}${n > 1 ? `\t×${n}` : ''}`);
        }
      }
    }
  }
  console.log(summaryLine(counts));
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
