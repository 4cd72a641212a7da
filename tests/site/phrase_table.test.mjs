// The search's exact-phrase layer: the table built into the site, and the lookup that
// the page runs over it (a plain module, loaded here as the page loads it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { LESSONS_BY_VOLUME, lessonPath, siteDir } from './site_fixture.mjs';
import { PhraseIndex, excerptFor, normalize } from '../../site/search/runtime/phrase-index.js';

const table = JSON.parse(readFileSync(join(siteDir, 'search', 'phrases.json'), 'utf8'));

test('the built table lists every lesson in reading order, with its index fragment and day anchors', () => {
  const expected = LESSONS_BY_VOLUME.flatMap((numbers, v) => numbers.map((n) => lessonPath(v + 1, n)));
  assert.deepEqual(table.lessons.map((l) => l.url), expected);

  const fragmentDir = join(siteDir, 'pagefind', 'fragment');
  const urlOf = new Map(readdirSync(fragmentDir).map((file) => {
    const json = gunzipSync(readFileSync(join(fragmentDir, file))).subarray('pagefind_dcd'.length).toString('utf8');
    return [file.replace(/\.pf_fragment$/, ''), JSON.parse(json).url];
  }));
  for (const lesson of table.lessons) {
    assert.equal(urlOf.get(lesson.fragment), lesson.url, `fragment of ${lesson.url}`);
    const html = readFileSync(join(siteDir, lesson.url), 'utf8');
    const h2 = [...html.matchAll(/<h2 id="([^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual(lesson.days.map((d) => d.id), h2, lesson.url);
    for (const day of lesson.days) {
      for (const p of day.paragraphs) assert.ok(p >= 0 && p < table.paragraphs.length);
    }
  }
  // Each paragraph text is stored once.
  assert.equal(new Set(table.paragraphs).size, table.paragraphs.length);
});

// A small course of three lessons where one line recurs and a phrase crosses punctuation.
const fixture = {
  paragraphs: [
    '子曰：“学而时习之，不亦说乎？”', // 0
    '今天的经文共80字。', // 1
    '三月不知肉味，曰：不图为乐之至于斯也。', // 2
    '学而时习之，学而时习之。', // 3
    'a < b & 乐之至于斯', // 4
  ],
  lessons: [
    { url: '/a.html', title: '第一课：学而篇', fragment: 'f-a', days: [{ heading: '第一天', id: 'd1', paragraphs: [0, 1] }] },
    { url: '/b.html', title: '第二课：述而篇·三月', titleTw: '第二課：述而篇·三月', fragment: 'f-b', days: [{ heading: '第一天', id: 'e1', paragraphs: [1] }, { heading: '第二天', id: 'e2', paragraphs: [2, 4] }] },
    { url: '/c.html', title: '第三课：学而时习之', titleTw: '第三課：學而時習之', fragment: 'f-c', days: [{ heading: '第一天', id: 'g1', paragraphs: [3, 1] }] },
  ],
};
const index = new PhraseIndex(fixture);
const urls = (hits) => hits.map((h) => index.lessons[h.lesson].url);

test('phrase lookup: exact characters only, named and titled lessons first, then by occurrences', () => {
  const cases = [
    // query, lessons in order
    ['三月不知肉味', ['/b.html']],
    ['三月不知', ['/b.html']],
    ['不知三月', []], // the words are there, the phrase is not
    ['学而时习之', ['/c.html', '/a.html']], // c is named by it and holds it twice
    ['“学而时习之，不亦说乎”', ['/a.html']], // punctuation typed or copied with it is ignored
    ['曰不图为', ['/b.html']], // across the colon
    ['今天的经文', ['/a.html', '/b.html', '/c.html']], // the same line in every lesson
    ['学而', []], // shorter than a phrase: left to the word index
    ['学而时习之不亦说乎有朋', []],
    ['述而篇三月', ['/b.html']], // the title is searched too
  ];
  for (const [query, expected] of cases) assert.deepEqual(urls(index.find(query)), expected, query);

  const [b] = index.find('乐之至于斯');
  assert.equal(b.count, 2);
  assert.deepEqual(b.days.map((d) => [d.day, d.count]), [[1, 2]]);
});

test('passage names: whole names only, at any length', () => {
  assert.deepEqual(index.namedLessons('学而时习之').map((l) => fixture.lessons[l].url), ['/c.html']);
  assert.deepEqual(index.namedLessons('述而篇·三月').map((l) => fixture.lessons[l].url), ['/b.html']);
  assert.deepEqual(index.namedLessons('述而篇三月').map((l) => fixture.lessons[l].url), ['/b.html']);
  assert.deepEqual(index.namedLessons('學而時習之').map((l) => fixture.lessons[l].url), ['/c.html']);
  assert.deepEqual(index.namedLessons('三月'), []);
  assert.deepEqual(index.namedLessons('  '), []);
});

test('excerpts mark the whole phrase once, punctuation inside it included, and escape the text', () => {
  const cases = [
    ['子曰：“学而时习之，不亦说乎？”', '学而时习之', '子曰：“<mark>学而时习之</mark>，不亦说乎？”'],
    ['子曰：“学而时习之，不亦说乎？”', '之不亦说', '子曰：“学而时习<mark>之，不亦说</mark>乎？”'],
    ['a < b & 乐之至于斯', '乐之至于', 'a &lt; b &amp; <mark>乐之至于</mark>斯'],
  ];
  for (const [text, phrase, html] of cases) assert.equal(excerptFor(text, normalize(phrase).text), html);
  const long = `${'甲'.repeat(40)}三月不知肉味${'乙'.repeat(80)}`;
  const excerpt = excerptFor(long, '三月不知肉味');
  assert.match(excerpt, /^…甲+<mark>三月不知肉味<\/mark>乙+…$/);
  assert.ok(excerpt.length < 80, excerpt);
});

test('a result as the widget reads it: title, excerpt, one sub-result per day section holding the phrase', () => {
  const [hit] = index.find('乐之至于斯');
  const data = index.resultData(hit, '乐之至于斯');
  assert.equal(data.url, '/b.html');
  assert.deepEqual(data.meta, { title: '第二课：述而篇·三月' });
  assert.match(data.excerpt, /<mark>乐之至于斯<\/mark>/);
  assert.deepEqual(data.sub_results.map((s) => [s.title, s.url, s.locations.length]), [['第二天', '/b.html#e2', 2]]);
});

test('characters of the course are known, others are not', () => {
  assert.equal(index.knowsAllCharacters('学而时习'), true);
  assert.equal(index.knowsAllCharacters('學而時習'), false);
  assert.equal(index.knowsAllCharacters('“学而”'), true);
});
