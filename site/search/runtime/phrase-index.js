// The exact-phrase layer of the search: finds the lessons whose text holds a typed
// phrase, character for character, and builds their excerpts. Pure functions over the
// build-time table phrases.json, so Node tests can load it as they are.
//
// The search index cuts Chinese text into words when it is built, while a typed phrase
// is one unsegmented string; matching characters directly sidesteps that mismatch.

import { lessonResultData } from './result-data.js';

// Queries shorter than this (after normalising) are left to the word index alone.
export const MIN_PHRASE_LENGTH = 4;
const EXCERPT_BEFORE = 12;
const EXCERPT_LENGTH = 48;

const KEPT = /[\p{L}\p{N}]/u;
const NOT_KEPT = /[^\p{L}\p{N}]+/gu;

// normalize(text).text without the position map, for the whole course at once.
function lettersOf(text) {
  return text.replace(NOT_KEPT, '').toLowerCase();
}

// Letters and digits only, Latin lower-cased: punctuation, quotes and spaces typed or
// copied with a phrase do not decide whether it matches. `from[i]` is the index in
// `text` of the i-th kept character.
export function normalize(text) {
  let out = '';
  const from = [];
  let i = 0;
  for (const ch of text) {
    if (KEPT.test(ch)) {
      const lower = ch.toLowerCase();
      out += lower;
      for (let k = 0; k < lower.length; k++) from.push(i + Math.min(k, ch.length - 1));
    }
    i += ch.length;
  }
  return { text: out, from };
}

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The paragraph around the first match of `phrase` (normalised), with the matched span
// of the original text in one <mark>, whatever punctuation lies inside it.
export function excerptFor(original, phrase) {
  const norm = normalize(original);
  const at = norm.text.indexOf(phrase);
  if (at < 0) return escapeHtml(original.slice(0, EXCERPT_LENGTH));
  const start = norm.from[at];
  const last = norm.from[at + phrase.length - 1];
  const end = last + (original.codePointAt(last) > 0xffff ? 2 : 1);
  const from = Math.max(0, start - EXCERPT_BEFORE);
  const to = Math.min(original.length, Math.max(end, from + EXCERPT_LENGTH));
  return (from > 0 ? '…' : '') + escapeHtml(original.slice(from, start)) + '<mark>' +
    escapeHtml(original.slice(start, end)) + '</mark>' + escapeHtml(original.slice(end, to)) +
    (to < original.length ? '…' : '');
}

// The part of a lesson title after the full-width colon: the passage's name.
export function passageName(title) {
  const at = title.indexOf('：');
  return at < 0 ? title : title.slice(at + 1);
}

// Paragraphs read between two pauses of a sliced build.
const SLICE_UNITS = 256;

export class PhraseIndex {
  // data: { paragraphs: [text], lessons: [{ url, title, titleTw?, fragment, days: [{ heading, id, paragraphs: [index] }] }] }
  constructor(data) {
    if (data !== undefined) for (const step of this.fill(data)) void step;
  }

  // The same index built in slices, awaiting `pause()` between them, so that a page's
  // thread answers input while the whole course is read.
  static async build(data, pause) {
    const index = new PhraseIndex();
    for (const step of index.fill(data)) {
      void step;
      await pause();
    }
    return index;
  }

  *fill(data) {
    this.lessons = data.lessons;
    this.paragraphs = data.paragraphs.slice();
    // Each unit is one searchable line: a paragraph text, or a lesson's title.
    // places[u] lists [lesson, day] where unit u stands (day -1: the title).
    const places = this.paragraphs.map(() => []);
    this.lessons.forEach((lesson, l) => {
      lesson.days.forEach((day, d) => {
        for (const p of day.paragraphs) places[p].push(l, d);
      });
      this.paragraphs.push(lesson.title);
      places.push([l, -1]);
    });
    this.places = places;
    this.names = this.lessons.map((lesson) => lettersOf(passageName(lesson.title)));
    // The same names as the page shows them in Traditional characters.
    this.traditionalNames = this.lessons.map((lesson) => (lesson.titleTw ? lettersOf(passageName(lesson.titleTw)) : null));
    yield;

    // One string of all units, so a search is a run of indexOf calls; units are kept
    // apart by a character normalize() never keeps.
    const starts = [];
    let joined = '';
    for (const text of this.paragraphs) {
      starts.push(joined.length);
      joined += lettersOf(text) + '\n';
      if (starts.length % SLICE_UNITS === 0) yield;
    }
    this.joined = joined;
    this.starts = starts;
    this.characters = new Set(joined.replace(/\n/g, ''));
  }

  // True when every letter of the text occurs somewhere in the course as it is stored.
  knowsAllCharacters(text) {
    for (const ch of normalize(text).text) if (!this.characters.has(ch)) return false;
    return true;
  }

  unitAt(offset) {
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= offset) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // Lessons whose passage name is the query, in reading order.
  namedLessons(query) {
    const q = normalize(query).text;
    if (!q) return [];
    const found = [];
    this.names.forEach((name, l) => {
      if (name === q || this.traditionalNames[l] === q) found.push(l);
    });
    return found;
  }

  // Lessons holding the phrase, best first: a lesson named by it, then one whose title
  // holds it, then by how often it occurs; reading order breaks ties. Each hit is
  // { lesson, count, inTitle, named, days: [{ day, count, unit }], unit } where unit is
  // the first line holding it, for the excerpt.
  find(query) {
    const q = normalize(query).text;
    if (q.length < MIN_PHRASE_LENGTH) return [];
    const hits = new Map();
    for (let at = this.joined.indexOf(q); at >= 0; at = this.joined.indexOf(q, at + 1)) {
      const unit = this.unitAt(at);
      const places = this.places[unit];
      for (let i = 0; i < places.length; i += 2) {
        const l = places[i];
        const d = places[i + 1];
        let hit = hits.get(l);
        if (!hit) {
          hit = { lesson: l, count: 0, inTitle: false, named: this.names[l] === q, days: [], unit };
          hits.set(l, hit);
        }
        hit.count++;
        if (d < 0) {
          hit.inTitle = true;
          continue;
        }
        let day = hit.days.find((x) => x.day === d);
        if (!day) {
          day = { day: d, count: 0, unit };
          hit.days.push(day);
        }
        day.count++;
      }
    }
    return [...hits.values()].sort((a, b) =>
      (b.named - a.named) || (b.inTitle - a.inTitle) || (b.count - a.count) || (a.lesson - b.lesson));
  }

  // The search widget's view of one lesson: address, title, excerpt and one sub-result
  // per day section holding the phrase (the widget shows the busiest three).
  resultData(hit, query) {
    const q = normalize(query).text;
    const excerptUnit = hit.days.length ? hit.days[0].unit : hit.unit;
    return lessonResultData(this.lessons[hit.lesson], {
      count: hit.count,
      excerpt: excerptFor(this.paragraphs[excerptUnit], q),
      days: hit.days.map((d) => ({ day: d.day, count: d.count, excerpt: excerptFor(this.paragraphs[d.unit], q) })),
    });
  }

  // The same view for a lesson found by its name alone (a name shorter than a phrase).
  namedResultData(l) {
    const lesson = this.lessons[l];
    return lessonResultData(lesson, { count: 1, excerpt: '<mark>' + escapeHtml(lesson.title) + '</mark>' });
  }
}
