// Search queries drawn from the course text with a fixed seed, with the lessons each
// one should find, so the search is judged on what readers type rather than on a few
// hand-picked words:
//   phrase-once     4 to 8 characters copied from a lesson, found in that lesson only
//   phrase-several  the same, found in 2 to 20 lessons (a passage quoted again; the
//                   course's daily instructions, in nearly every lesson, are left out)
//   name            a passage name (the part of a lesson title after "：")
//   phrase-tw, name-tw   phrases (1 to 20 lessons) and names typed in Traditional characters
//   short           one or two characters, for checks that short queries are unchanged
import * as OpenCC from 'opencc-js';
import { lessons } from './course-text.mjs';

export const SEED = 13;
const MAX_SHARED = 20;

// A small seeded generator (mulberry32): the same seed gives the same queries.
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const lettersOnly = (text) => text.replace(/[^\p{L}\p{N}]/gu, '');
const HAN_RUN = /\p{Script=Han}+/gu;

function passageName(title) {
  return title.slice(title.indexOf('：') + 1);
}

// Every lesson with its lines as a reader sees them: title, day headings, paragraphs.
function courseLines() {
  return lessons().map((lesson) => {
    const paragraphs = [];
    for (const day of lesson.days) {
      for (const line of day.text.split('\n')) {
        const text = line.replace(/^\{\w+\}\s*/, '').trim();
        if (text) paragraphs.push(text);
      }
    }
    const lines = [lesson.title, ...lesson.days.map((d) => d.heading), ...paragraphs];
    return { path: lesson.path, title: lesson.title, paragraphs, searchable: lines.map(lettersOnly) };
  });
}

export function buildQueries({ seed = SEED, perKind = 40 } = {}) {
  const rand = random(seed);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const course = courseLines();
  const holding = (phrase) => course.filter((l) => l.searchable.some((s) => s.includes(phrase))).map((l) => l.path);
  const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });

  const seen = new Set();
  const byKind = { 'phrase-once': [], 'phrase-several': [], name: [], 'phrase-tw': [], 'name-tw': [], short: [] };
  const full = (kind) => byKind[kind].length >= perKind;
  // source: for a Traditional query, the Simplified text it was made from.
  const add = (kind, query, expect, source = query) => {
    if (full(kind) || seen.has(`${kind}:${query}`)) return;
    seen.add(`${kind}:${query}`);
    byKind[kind].push({ kind, query, expect, source });
  };

  // Phrases: a random run of Han characters in a random paragraph, 4 to 8 long.
  for (let tries = 0; tries < 200000 && !(full('phrase-once') && full('phrase-several') && full('phrase-tw')); tries++) {
    const lesson = pick(course);
    if (!lesson.paragraphs.length) continue;
    const runs = pick(lesson.paragraphs).match(HAN_RUN) || [];
    const length = 4 + Math.floor(rand() * 5);
    const long = runs.filter((r) => [...r].length >= length);
    if (!long.length) continue;
    const chars = [...pick(long)];
    const start = Math.floor(rand() * (chars.length - length + 1));
    const phrase = chars.slice(start, start + length).join('');
    const expect = holding(phrase);
    if (expect.length > MAX_SHARED) continue;
    if (!full('phrase-once') || !full('phrase-several')) {
      add(expect.length === 1 ? 'phrase-once' : 'phrase-several', phrase, expect);
    } else {
      const traditional = toTraditional(phrase);
      if (traditional !== phrase) add('phrase-tw', traditional, expect, phrase);
    }
  }

  // Passage names: a lesson named by it is expected first.
  const named = (name) => course.filter((l) => passageName(l.title) === name).map((l) => l.path);
  const order = course.slice();
  for (let i = order.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  for (const lesson of order) {
    const name = passageName(lesson.title);
    add('name', name, named(name));
    const traditional = toTraditional(name);
    if (traditional !== name) add('name-tw', traditional, named(name), name);
  }

  // Short queries that are not passage names.
  const names = new Set(course.map((l) => passageName(l.title)));
  for (let tries = 0; tries < 100000 && !full('short'); tries++) {
    const lesson = pick(course);
    if (!lesson.paragraphs.length) continue;
    const runs = pick(lesson.paragraphs).match(HAN_RUN) || [];
    if (!runs.length) continue;
    const chars = [...pick(runs)];
    const length = Math.min(chars.length, 1 + Math.floor(rand() * 2));
    const start = Math.floor(rand() * (chars.length - length + 1));
    const query = chars.slice(start, start + length).join('');
    if (!names.has(query)) add('short', query, holding(query));
  }
  return byKind;
}

// Hit at k: one of the first k result addresses is an expected lesson.
export function hitAt(k, expect, hrefs) {
  const wanted = new Set(expect);
  return hrefs.slice(0, k).some((href) => wanted.has(href.split('#')[0]));
}
