// The study days built into the site: every day section of every lesson, with identifiers
// that survive edits around the passage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir, siteSource } from './site_fixture.mjs';
import { dayId, dayNumber, readDays } from '../../site/study/build_days.mjs';

const { days } = JSON.parse(readFileSync(join(siteDir, 'study', 'days.json'), 'utf8'));

function headingsInSource() {
  let count = 0;
  const content = join(siteSource, 'content');
  for (const folder of readdirSync(content).filter((d) => /^vellomiratheon-\d\d$/.test(d))) {
    for (const file of readdirSync(join(content, folder)).filter((f) => /^\d+\.txt$/.test(f))) {
      count += readFileSync(join(content, folder, file), 'utf8').split('\n').filter((l) => l.startsWith('## ')).length;
    }
  }
  return count;
}

test('every day section of the course is a study day, in reading order, with unique ids', () => {
  assert.equal(days.length, headingsInSource());
  assert.equal(new Set(days.map((d) => d.id)).size, days.length);
  for (let i = 1; i < days.length; i++) {
    const [a, b] = [days[i - 1], days[i]];
    assert.ok(a.lesson < b.lesson || (a.lesson === b.lesson && a.day < b.day), `${a.id} before ${b.id}`);
  }
  for (const d of days) {
    assert.match(d.id, /^\d+-\d+-[0-9a-f]{8}$/);
    assert.ok(d.passage.length > 0 && d.chars > 0 && d.practice && d.remember, d.id);
    const html = readFileSync(join(siteDir, d.url), 'utf8');
    assert.ok(html.includes(`<h2 id="${d.anchor}"`), `${d.id} anchor in ${d.url}`);
  }
});

test('the days index lists each built day by id and heading, in the same order', () => {
  const index = JSON.parse(readFileSync(join(siteDir, 'study', 'days-index.json'), 'utf8')).days;
  assert.deepEqual(index, days.map((d) => ({ id: d.id, heading: d.heading })));
});

test('known days carry their passage, hint, line to keep and the course\'s count', () => {
  const first = days.find((d) => d.lesson === 2696 && d.day === 1);
  assert.equal(first.volume, 1);
  assert.equal(first.url, 'vellomiratheon/vellomiratheon-01/2696.html');
  assert.equal(first.heading, '第一天：学而篇·学而时习之');
  assert.equal(first.source, '《论语·学而篇》');
  assert.equal(first.passage[0], '子曰：“学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？”');
  assert.equal(first.passage.length, 2);
  assert.equal(first.practice, '今天的经文共80字。先出声朗读三遍，遇到生字查字典注音，再对照原文默读一遍。');
  assert.equal(first.remember, '子曰：“学而时习之，不亦说乎？”');
  assert.equal(first.chars, 80);
  const second = days.find((d) => d.lesson === 2696 && d.day === 2);
  assert.equal(second.chars, 37);
  assert.equal(second.passage[0], '子曰：“巧言令色，鲜矣仁！”');
  // The one eight-day lesson keeps its eighth day.
  assert.equal(days.filter((d) => d.day === 8).length, 1);
});

test('the id follows the passage\'s characters only, not its punctuation, hint or heading', () => {
  const lesson = (heading, passage, hint) =>
    `title: t\nupdated: 2025-01-01 00:00:00\n---\n## ${heading}\n{scripture} 诵读经文：《论语》\n` +
    `{scripture} ${passage}\n${hint}\n{summary} 记住这一句：子曰\n`;
  const [a] = readDays(lesson('第一天：学而', '子曰：“学而时习之，不亦说乎？”', '今天的经文共10字。'));
  const [b] = readDays(lesson('第一天：学而篇', '子曰:"学而时习之, 不亦说乎?"', '今天的经文共10字。先读三遍。'));
  const [c] = readDays(lesson('第一天：学而', '子曰：“学而时习之，不亦悦乎？”', '今天的经文共10字。'));
  assert.equal(dayId(2696, 1, a.passage), dayId(2696, 1, b.passage));
  assert.notEqual(dayId(2696, 1, a.passage), dayId(2696, 1, c.passage));
  assert.notEqual(dayId(2696, 1, a.passage), dayId(2696, 2, a.passage));
  assert.equal(a.source, '《论语》');
  assert.deepEqual(a.passage, ['子曰：“学而时习之，不亦说乎？”']);
  assert.equal(a.remember, '子曰');
  assert.deepEqual(['第一天', '第七天', '第八天', '第十天', '第十二天', '前言'].map(dayNumber), [1, 7, 8, 10, 12, null]);
});
