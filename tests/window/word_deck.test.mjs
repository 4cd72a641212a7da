// The word deck in the real reader window: a word saved to the word list is due on the review
// page; its practice by keyboard (Space reveals reading and sense, a key grades) is kept
// through a SIGKILL, scheduled ahead, and due again once the page's clock moves on.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { RUNTIME_STARTED, click, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const IDENTIFIER = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).identifier;
const DAY = 86400000;

const readers = useReaders('vellomira-word-deck-');
const recordFile = () => path.join(readers.home, '.local', 'share', IDENTIFIER, 'study.json');

const SAVE = `return await window.__VELLOMIRA__.core.invoke('wordlist_save', { word: '时习', reading: 'shí xí',
  senses: ['按时温习'], before: '子曰：“学而', marked: '时习', after: '之，不亦说乎？',
  lesson: '第二课：学而篇·学而时习之', address: '/vellomiratheon/vellomiratheon-01/2696.html' })`;

async function openReview(reader) {
  await waitInPage(reader, `return ${RUNTIME_STARTED} && !!document.querySelector('.study-due-link')`);
  await click(reader, '.study-due-link');
  await waitInPage(reader, "const c = document.querySelector('.word-deck-count'); return !!c && c.textContent !== ''");
}

test('a saved word is practised by keyboard from the review page, and its grade survives a SIGKILL and a restart', async () => {
  let reader = await readers.start();
  await waitInPage(reader, `return ${RUNTIME_STARTED}`);
  const saved = await reader.run(SAVE);
  const card = `w:${saved.guid || saved.entry?.guid}`;
  assert.match(card, /^w:vm[0-9a-f]{16}$/, JSON.stringify(saved));

  // Never reviewed, so due today; with no passage due, its start button has the focus.
  await openReview(reader);
  assert.equal(await reader.run("return document.querySelector('.word-deck-count').textContent"), '今天待复习生词 1 个。');
  assert.deepEqual(await reader.run("return [...document.querySelectorAll('.word-deck-due li')].map((e) => e.textContent)"), ['时习']);
  await waitInPage(reader, "return document.activeElement === document.querySelector('.word-deck-start')");
  pressKey(reader, 'Return');
  await waitInPage(reader, "const w = document.querySelector('.word-deck-word'); return !!w && w.textContent === '时习'");
  assert.equal(await reader.run("return document.querySelector('.word-deck-answer').textContent"), '');
  // Space reveals reading and sense (the focus is on the reveal button, which takes it).
  pressKey(reader, 'space');
  await waitInPage(reader, "return !!document.querySelector('.word-deck-reading')");
  assert.deepEqual(await reader.run(`return [document.querySelector('.word-deck-reading').textContent,
    document.querySelector('.word-deck-sense').textContent, document.activeElement === document.querySelector('.word-deck-answer')]`),
  ['shí xí', '按时温习', true]);
  pressKey(reader, '3');
  await waitInPage(reader, "return document.querySelector('.study-list').textContent === '生词复习已完成。'");
  reader.kill(); // SIGKILL
  await reader.exited;

  const stored = JSON.parse(readFileSync(recordFile(), 'utf8'));
  assert.deepEqual(Object.keys(stored.cards), [card]);
  assert.deepEqual(stored.log.map((e) => [e.card, e.grade, e.rating]), [[card, 3, 3]]);
  assert.ok(new Date(stored.cards[card].state.due) > new Date(), 'scheduled ahead');

  // After a restart it is not due today; a month on it is again, and the home page still
  // counts passages only.
  reader = await readers.start();
  await openReview(reader);
  assert.equal(await reader.run("return document.querySelector('.word-deck-count').textContent"), '今天没有待复习的生词。');
  pressKey(reader, 'Escape');
  const mark = reader.lines.length;
  await reader.run(`localStorage.setItem('vellomira.study.clockOffset', String(${30 * DAY})); location.reload(); return true`);
  await reader.loaded(`${APP_ORIGIN}/`, { after: mark });
  await waitInPage(reader, "const a = document.querySelector('.study-due-link'); return !!a && a.textContent === '待复习 0 篇'");
  await openReview(reader);
  assert.equal(await reader.run("return document.querySelector('.word-deck-count').textContent"), '今天待复习生词 1 个。');
  assert.equal(await reader.quit(), 0);
});
