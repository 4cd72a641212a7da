// Study by the day in the real reader window: finishing a day makes the next one today;
// practice with reveals by Space and a grade by key survives a SIGKILL and is scheduled;
// a review falls due once the page's clock is moved on; a grade the host refuses is told and
// its passage comes again.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { RUNTIME_STARTED, click, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2696.html`;
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).identifier;
const DAY = 86400000;

const readers = useReaders('vellomira-study-');
let current = null;
async function startReader() {
  if (current) {
    current.kill();
    await current.exited;
  }
  current = await readers.start();
  return current;
}
const recordFile = () => path.join(readers.home, '.local', 'share', IDENTIFIER, 'study.json');

const todayLink = (reader) => reader.run("const a = document.querySelector('.study-today-link'); return a && [a.textContent, a.getAttribute('href')]");

async function homeShowsToday(reader, heading) {
  await waitInPage(reader, `const a = document.querySelector('.study-today-link'); return !!a && a.textContent === ${JSON.stringify(heading)}`);
}

test('finishing a day makes the next day today, above the resume line', async () => {
  const reader = await startReader();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  await homeShowsToday(reader, '第一天：学而篇·学而时习之');
  await openInReader(reader, LESSON);
  await waitInPage(reader, "return document.querySelectorAll('.study-bar').length === 7");
  // 朗读 counts to three; 完成 marks the day.
  await click(reader, '.study-bar .study-read');
  await waitInPage(reader, "return document.querySelector('.study-bar .study-read').textContent === '朗读 1/3'");
  await click(reader, '.study-bar .study-done');
  await waitInPage(reader, "return document.querySelector('.study-bar .study-done').getAttribute('aria-pressed') === 'true'");
  await openInReader(reader, `${APP_ORIGIN}/`);
  await homeShowsToday(reader, '第二天：学而篇·巧言令色');
  const [, href] = await todayLink(reader);
  assert.match(href, /^\/vellomiratheon\/vellomiratheon-01\/2696\.html#%e7%ac%ac%e4%ba%8c%e5%a4%a9/);
  // Today's line stands above the resume line.
  assert.ok(await reader.run(`const t = document.querySelector('.study-today'), r = document.querySelector('.resume-reading');
    return !r || !!(t.compareDocumentPosition(r) & Node.DOCUMENT_POSITION_FOLLOWING)`));
  assert.equal(await reader.quit(), 0);
});

test('practice by keyboard: Space reveals clause by clause, a grade key reschedules, and a SIGKILL keeps it', async () => {
  let reader = await startReader();
  await openInReader(reader, LESSON);
  await waitInPage(reader, "return document.querySelectorAll('.study-bar').length === 7");
  await click(reader, '.study-bar .study-recite');
  await waitInPage(reader, "const p = document.querySelector('.study-page'); return !!p && !p.hidden && !!document.querySelector('.study-clause')");
  // Hidden with first-character hints; each Space reveals one clause and says it aloud.
  assert.equal(await reader.run("return document.querySelector('.study-clause:nth-child(2)').textContent"), '“学＿＿＿＿，');
  pressKey(reader, 'space');
  await waitInPage(reader, "return document.querySelectorAll('.study-clause.shown').length === 1");
  pressKey(reader, 'space');
  await waitInPage(reader, "return document.querySelectorAll('.study-clause.shown').length === 2");
  assert.equal(await reader.run("return document.querySelector('.study-live').textContent"), '“学而时习之，');
  pressKey(reader, '3');
  await waitInPage(reader, "return document.querySelector('.study-outcome').textContent.startsWith('已记录')");
  reader.kill(); // SIGKILL
  await reader.exited;

  const stored = JSON.parse(readFileSync(recordFile(), 'utf8'));
  const cards = Object.keys(stored.cards);
  assert.equal(cards.length, 1);
  assert.match(cards[0], /^p:2696-1-[0-9a-f]{8}$/);
  assert.deepEqual(stored.log.map((e) => [e.card, e.grade, e.rating]), [[cards[0], 3, 3]]);

  reader = await startReader();
  const record = await reader.run("return (await window.__VELLOMIRA__.core.invoke('study_record', {})).record");
  const due = new Date(record.cards[cards[0]].state.due);
  assert.ok(due > new Date(), 'scheduled ahead');
  // Not due yet: nothing to review today.
  await waitInPage(reader, "const a = document.querySelector('.study-due-link'); return !!a && a.textContent === '待复习 0 篇'");
  assert.equal(await reader.quit(), 0);
});

test('a review falls due when the page clock moves on, and grading it from the review page reschedules it', async () => {
  const reader = await startReader();
  await reader.run(`localStorage.setItem('vellomira.study.clockOffset', String(${30 * DAY})); location.reload(); return true`);
  await waitInPage(reader, "const a = document.querySelector('.study-due-link'); return !!a && a.textContent === '待复习 1 篇'");
  await click(reader, '.study-due-link');
  await waitInPage(reader, "const b = document.querySelector('.study-start'); return !!b && document.activeElement === b");
  assert.deepEqual(await reader.run("return [...document.querySelectorAll('.study-due li')].map((e) => e.textContent)"), ['第一天：学而篇·学而时习之']);
  pressKey(reader, 'Return');
  await waitInPage(reader, "return !!document.querySelector('.study-clause') && !document.querySelector('.study-practice').hidden");
  pressKey(reader, '4');
  await waitInPage(reader, "return document.querySelector('.study-outcome').textContent.startsWith('已记录')");
  const record = await reader.run("return (await window.__VELLOMIRA__.core.invoke('study_record', {})).record");
  assert.equal(record.log.length, 2);
  assert.equal(record.log[1].grade, 4);
  // Asked without its log, the record is the same days and cards.
  const light = await reader.run("return (await window.__VELLOMIRA__.core.invoke('study_record', { log: false })).record");
  assert.equal(light.log, undefined);
  assert.deepEqual([light.days, light.cards], [record.days, record.cards]);
  assert.match(await reader.run("return window.__VELLOMIRA__.core.invoke('study_record', { log: 'no' }).then(() => 'answered', (e) => String(e && e.message || e))"), /log/);
  assert.ok(new Date(Object.values(record.cards)[0].state.due) > new Date(Date.now() + 30 * DAY), 'due again after the moved clock');
  pressKey(reader, 'Escape');
  await waitInPage(reader, "const a = document.querySelector('.study-due-link'); return document.querySelector('.study-page').hidden && !!a && a.textContent === '待复习 0 篇'");
  assert.equal(await reader.quit(), 0);
});

test('a grade the host refuses is told under the next passage, and that passage comes again at the end', async () => {
  const reader = await startReader();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  // Two passages reviewed long ago, so both are due.
  const cards = await reader.run(`
    const [days, s] = await Promise.all([window.vellomiraStudy.days(), window.vellomiraStudy.schedule()]);
    const at = new Date(Date.now() - 400 * ${DAY});
    const ids = days.slice(10, 12).map((d) => 'p:' + d.id);
    for (const card of ids) {
      const step = s.scheduler.grade(null, 3, at);
      await window.__VELLOMIRA__.core.invoke('study_grade', { card, grade: 3, state: step.state, log: step.log });
    }
    return ids;`);
  await openInReader(reader, `${LESSON}#study-review`);
  await waitInPage(reader, "const b = document.querySelector('.study-start'); return !!b && document.activeElement === b");
  assert.equal(await reader.run("return document.querySelectorAll('.study-due li').length"), 2);
  // The next grade goes to the host with a log entry it refuses.
  await reader.run(`const s = await window.vellomiraStudy.schedule();
    const grade = s.scheduler.grade;
    s.scheduler.grade = (...args) => { s.scheduler.grade = grade; return { ...grade(...args), log: 'refused' }; };
    return true;`);
  pressKey(reader, 'Return');
  await waitInPage(reader, "return !!document.querySelector('.study-clause') && !document.querySelector('.study-practice').hidden");
  const source = () => reader.run("return document.querySelector('.study-source').textContent");
  const first = await source();
  pressKey(reader, '3');
  await waitInPage(reader, "return document.querySelector('.study-outcome').textContent.startsWith('上一篇未能记录')");
  const second = await source();
  assert.notEqual(second, first);
  pressKey(reader, '3');
  await waitInPage(reader, "return document.querySelector('.study-outcome').textContent.startsWith('上一篇已记录')");
  assert.equal(await source(), first, 'the refused passage again, last');
  pressKey(reader, '3');
  await waitInPage(reader, "return document.querySelector('.study-outcome').textContent.startsWith('已记录')");
  const record = await reader.run("return (await window.__VELLOMIRA__.core.invoke('study_record', {})).record");
  const graded = (card) => record.log.filter((e) => e.card === card).length;
  assert.deepEqual(cards.map(graded), [2, 2]);
  assert.equal(await reader.quit(), 0);
});
