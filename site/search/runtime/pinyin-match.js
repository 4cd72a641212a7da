// Queries typed in pinyin: with or without tone marks or tone numbers, with or without
// spaces, or as the first letters of the syllables ("xue er shi xi zhi",
// "xueershixizhi", "xesxz"). Matched against the readings of the passage paragraphs
// (pinyin.json, built with the course's classical readings) and excerpted from the
// phrase table's paragraph texts.

import { lessonResultData } from './result-data.js';

const PINYIN_QUERY = /^[a-zü\u0300-\u036f\s'’1-5·-]+$/;
const HAN = /\p{Script=Han}/u;
const EXCERPT_BEFORE = 12;
const EXCERPT_LENGTH = 48;
// First-letter queries shorter than this would match almost every passage.
const MIN_ABBREVIATION = 3;
// Paragraphs read between two pauses of a sliced build.
const SLICE_ENTRIES = 256;

// The query as bare letters ("ü" written "v", as in the table), or null when it is not
// pinyin (any Chinese character, or nothing but spaces and digits).
export function pinyinLetters(query) {
  const folded = query.normalize('NFD').toLowerCase().replace(/u\u0308/g, 'ü');
  if (!PINYIN_QUERY.test(folded)) return null;
  const letters = folded.replace(/[\u0300-\u036f]/g, '').replace(/ü/g, 'v').replace(/[^a-z]/g, '');
  return letters.length >= 2 ? letters : null;
}

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The paragraph with its Han characters `from` to `to` (counted among Han characters
// only, `to` exclusive) in one <mark>.
export function excerptForSyllables(original, from, to) {
  let han = 0;
  let start = -1;
  let end = original.length;
  let i = 0;
  for (const ch of original) {
    if (HAN.test(ch)) {
      if (han === from) start = i;
      han++;
      if (han === to) {
        end = i + ch.length;
        break;
      }
    }
    i += ch.length;
  }
  if (start < 0) return escapeHtml(original.slice(0, EXCERPT_LENGTH));
  const lo = Math.max(0, start - EXCERPT_BEFORE);
  const hi = Math.min(original.length, Math.max(end, lo + EXCERPT_LENGTH));
  return (lo > 0 ? '…' : '') + escapeHtml(original.slice(lo, start)) + '<mark>' +
    escapeHtml(original.slice(start, end)) + '</mark>' + escapeHtml(original.slice(end, hi)) +
    (hi < original.length ? '…' : '');
}

export class PinyinIndex {
  // data: pinyin.json; phrases: the PhraseIndex over the same paragraphs.
  constructor(data, phrases) {
    if (data !== undefined) for (const step of this.fill(data, phrases)) void step;
  }

  // The same index built in slices, awaiting `pause()` between them, so that a page's
  // thread answers input while every passage's readings are read.
  static async build(data, phrases, pause) {
    const index = new PinyinIndex();
    for (const step of index.fill(data, phrases)) {
      void step;
      await pause();
    }
    return index;
  }

  *fill(data, phrases) {
    this.phrases = phrases;
    this.entries = [];
    for (const [paragraph, text] of data.syllables) {
      const syllables = text.split(' ');
      const starts = [];
      let joined = '';
      for (const s of syllables) {
        starts.push(joined.length);
        joined += s === '-' ? '#' : s;
      }
      starts.push(joined.length);
      this.entries.push({
        paragraph,
        joined,
        // Offset of each syllable start -> its index; the end offset maps to the count.
        startIndex: new Map(starts.map((offset, k) => [offset, k])),
        initials: syllables.map((s) => (s === '-' ? '#' : s[0])).join(''),
      });
      if (this.entries.length % SLICE_ENTRIES === 0) yield;
    }
  }

  // Matches in one paragraph: [from, to) in syllables, whole syllables only.
  matchesIn(entry, letters) {
    const found = [];
    for (let at = entry.joined.indexOf(letters); at >= 0; at = entry.joined.indexOf(letters, at + 1)) {
      const from = entry.startIndex.get(at);
      const to = entry.startIndex.get(at + letters.length);
      if (from !== undefined && to !== undefined) found.push([from, to]);
    }
    return found;
  }

  abbreviationsIn(entry, letters) {
    const found = [];
    if (letters.length < MIN_ABBREVIATION) return found;
    for (let at = entry.initials.indexOf(letters); at >= 0; at = entry.initials.indexOf(letters, at + 1)) {
      found.push([at, at + letters.length]);
    }
    return found;
  }

  // Lessons whose passage holds the reading, best first: spelled-out matches before
  // first-letter ones, then by how often; reading order breaks ties. Each hit is
  // { lesson, count, full, first: { paragraph, from, to }, days: [{ day, count, match }] }.
  find(query) {
    const letters = pinyinLetters(query);
    if (!letters) return [];
    const hits = new Map();
    for (const entry of this.entries) {
      let full = true;
      let matches = this.matchesIn(entry, letters);
      if (!matches.length) {
        full = false;
        matches = this.abbreviationsIn(entry, letters);
      }
      if (!matches.length) continue;
      const match = { paragraph: entry.paragraph, from: matches[0][0], to: matches[0][1] };
      const places = this.phrases.places[entry.paragraph];
      for (let i = 0; i < places.length; i += 2) {
        const l = places[i];
        const d = places[i + 1];
        let hit = hits.get(l);
        if (!hit) {
          hit = { lesson: l, count: 0, full, first: match, days: [] };
          hits.set(l, hit);
        }
        if (full && !hit.full) {
          hit.full = true;
          hit.first = match;
        }
        hit.count += matches.length;
        let day = hit.days.find((x) => x.day === d);
        if (!day) {
          day = { day: d, count: 0, match };
          hit.days.push(day);
        }
        day.count += matches.length;
      }
    }
    return [...hits.values()].sort((a, b) => (b.full - a.full) || (b.count - a.count) || (a.lesson - b.lesson));
  }

  // The search widget's view of one lesson found by its reading.
  resultData(hit) {
    const paragraphs = this.phrases.paragraphs;
    const excerpt = (m) => excerptForSyllables(paragraphs[m.paragraph], m.from, m.to);
    return lessonResultData(this.phrases.lessons[hit.lesson], {
      count: hit.count,
      excerpt: excerpt(hit.first),
      days: hit.days.map((d) => ({ day: d.day, count: d.count, excerpt: excerpt(d.match) })),
    });
  }
}
