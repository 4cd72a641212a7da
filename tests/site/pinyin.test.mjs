// Pinyin data of the site: the classical readings table, the passages' readings built
// for pinyin search, and the matching of pinyin queries that the page runs over them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir, siteSource } from './site_fixture.mjs';
import { parseReadings, readReadings } from '../../site/pinyin/build_readings.mjs';
import { PhraseIndex } from '../../site/search/runtime/phrase-index.js';
import { PinyinIndex, pinyinLetters, excerptForSyllables } from '../../site/search/runtime/pinyin-match.js';

const readJson = (path) => JSON.parse(readFileSync(join(siteDir, path), 'utf8'));

test('the readings table: one syllable per character, a source per entry, no phrase twice', () => {
  const table = readReadings(join(siteSource, 'content'));
  assert.ok(Object.keys(table).length >= 10);
  assert.deepEqual(readJson('pinyin/readings.json'), table);
  assert.deepEqual(parseReadings('# note\n\n礼乐\tlǐ  yuè\t某书\n'), { 礼乐: 'lǐ yuè' });
  const errors = [
    ['礼乐\tlǐ\t某书', /line 1: 2 characters but 1 syllables/],
    ['礼乐\tlǐ yuè', /line 1: phrase, readings and source/],
    ['礼乐\tlǐ yuè\t甲\n礼乐\tlǐ yuè\t乙', /line 2: "礼乐" is listed twice/],
  ];
  for (const [text, message] of errors) assert.throws(() => parseReadings(text), message, text);
});

test('passage readings are built with the classical readings, and only for passage paragraphs', () => {
  const phrases = readJson('search/phrases.json');
  const { syllables } = readJson('search/pinyin.json');
  const byText = new Map(syllables.map(([p, s]) => [phrases.paragraphs[p], s]));
  const line = [...byText.keys()].find((t) => t.includes('不亦说乎'));
  assert.match(byText.get(line), /xue er shi xi zhi bu yi yue hu/);
  // One syllable per Han character.
  for (const [text, s] of byText) assert.equal(s.split(' ').length, (text.match(/\p{Script=Han}/gu) || []).length, text);
  // The lesson's notes are not passages.
  assert.ok(![...byText.keys()].some((t) => t.startsWith('今天的经文共')));
});

test('pinyin queries: tone marks, tone numbers, spaces and apostrophes fold away; Chinese is not pinyin', () => {
  const cases = [
    ['xue er shi xi zhi', 'xueershixizhi'],
    ['Xué ér shí xí zhī', 'xueershixizhi'],
    ['xue2 er2 shi2', 'xueershi'],
    ["xi'an", 'xian'],
    ['nǚ', 'nv'],
    ['lü', 'lv'],
    ['xesxz', 'xesxz'],
    ['学而', null],
    ['xue学', null],
    ['12', null],
    ['x', null],
  ];
  for (const [query, letters] of cases) assert.equal(pinyinLetters(query), letters, query);
});

const fixture = {
  paragraphs: ['子曰：“学而时习之，不亦说乎？”', '学习', '时时习之', '今天的经文'],
  lessons: [
    { url: '/a.html', title: '第一课：甲', days: [{ heading: '第一天', id: 'a1', paragraphs: [0, 3] }] },
    { url: '/b.html', title: '第二课：乙', days: [{ heading: '第一天', id: 'b1', paragraphs: [1, 3] }, { heading: '第二天', id: 'b2', paragraphs: [2] }] },
  ],
};
const readings = {
  syllables: [[0, 'zi yue xue er shi xi zhi bu yi yue hu'], [1, 'xue xi'], [2, 'shi shi xi zhi']],
};
const index = new PinyinIndex(readings, new PhraseIndex(fixture));
const urls = (hits) => hits.map((h) => fixture.lessons[h.lesson].url);

test('pinyin lookup: whole syllables, spelled out before first letters', () => {
  const cases = [
    ['xue er shi xi zhi', ['/a.html']],
    ['xueershixizhi', ['/a.html']],
    ['xué ér shí xí zhī', ['/a.html']],
    ['xesxz', ['/a.html']],
    ['xi zhi', ['/a.html', '/b.html']], // once in each: reading order
    ['uee', []], // not at syllable starts
    ['ershi', ['/a.html']],
    ['rshi', []], // starts inside a syllable
    ['sx', []], // first letters need three
    ['xuexi', ['/b.html']],
    ['yue hu', ['/a.html']],
  ];
  for (const [query, expected] of cases) assert.deepEqual(urls(index.find(query)), expected, query);
  // "sha" spelled out in b ranks above the first letters of "shi hao an" in a.
  const mixed = new PinyinIndex({ syllables: [[0, 'shi hao an'], [2, 'sha']] }, new PhraseIndex(fixture));
  assert.deepEqual(urls(mixed.find('sha')), ['/b.html', '/a.html']);
});

test('a pinyin result marks the matched characters in its excerpt and day sub-result', () => {
  assert.equal(excerptForSyllables('子曰：“学而时习之，不亦说乎？”', 2, 7), '子曰：“<mark>学而时习之</mark>，不亦说乎？”');
  assert.equal(excerptForSyllables('子曰：“学而时习之，不亦说乎？”', 6, 8), '子曰：“学而时习<mark>之，不</mark>亦说乎？”');
  const [hit] = index.find('xesxz');
  const data = index.resultData(hit);
  assert.equal(data.url, '/a.html');
  assert.match(data.excerpt, /<mark>学而时习之<\/mark>/);
  assert.deepEqual(data.sub_results.map((s) => s.url), ['/a.html#a1']);
});
