// The review page (复习) in the real reader with 2,000 scheduled items, all due: every day of
// the course as a passage card, and words of the word list for the rest, each with a review
// in the log. Measured as the page sees it:
//   - from the page's load to the end of the frame that shows the review list, the page
//     opened at its review address (the marks the review page sets);
//   - from a grade key to the end of the frame that shows the next passage (the host's
//     durable write of the record included).
// Not a test.
//   scripts/virtual_display.sh node bench/window/study_review.mjs build/vellomira-driven [rounds]
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { APP_ORIGIN, launchReader, makeHome } from '../../tests/window/driven.mjs';
import { openInReader, waitInPage } from '../../tests/window/reader-page.mjs';
import * as fsrs from 'ts-fsrs';
import { createScheduler } from '../../site/study/runtime/schedule.js';

const [executableArg = 'build/vellomira-driven', roundsText = '10'] = process.argv.slice(2);
const executable = path.resolve(executableArg);
const rounds = Math.max(1, Number(roundsText));
const ITEMS = 2000;
const DAY = 86400000;
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../config/app.json', import.meta.url), 'utf8')).identifier;
const days = JSON.parse(readFileSync(path.join(path.dirname(executable), 'wwwroot', 'study', 'days.json'), 'utf8')).days;

const home = makeHome('vellomira-study-bench-');

// The words: saved through the bridge, as a learner's would be.
const wordCount = Math.max(0, ITEMS - days.length);
let reader = await launchReader({ home, executable });
await reader.loaded(`${APP_ORIGIN}/`);
const guids = await reader.run(`
  const guids = [];
  for (let i = 0; i < ${wordCount}; i += 1) {
    const entry = await window.__VELLOMIRA__.core.invoke('wordlist_save', { word: '词' + i, reading: 'cí', senses: ['义' + i],
      before: '子曰：“', marked: '词' + i, after: '。”', lesson: '第二课', address: '/vellomiratheon/vellomiratheon-01/2696.html' });
    guids.push(entry.guid);
  }
  return guids;`);
await reader.quit();

// The record: each card reviewed once, between two and eleven months ago, so all are due and
// the longest overdue come first.
const scheduler = createScheduler(fsrs);
const cards = {};
const log = [];
const ids = [...days.map((d) => `p:${d.id}`), ...guids.map((g) => `w:${g}`)].slice(0, ITEMS);
ids.forEach((card, i) => {
  const at = new Date(Date.now() - (60 + (i % 300)) * DAY);
  const { state, log: entry } = scheduler.grade(null, 1 + (i % 4), at);
  cards[card] = { state, updated: at.toISOString() };
  log.push({ ...entry, card, grade: 1 + (i % 4), at: at.toISOString() });
});
const folder = path.join(home, '.local', 'share', IDENTIFIER);
mkdirSync(folder, { recursive: true });
writeFileSync(path.join(folder, 'study.json'),
  JSON.stringify({ format: 'vellomira-study', version: 1, days: {}, cards, log }));

reader = await launchReader({ home, executable });
await reader.loaded(`${APP_ORIGIN}/`);

// The page opened at its review address, two lessons in turn (a real load each time).
const PAGES = ['vellomiratheon/vellomiratheon-01/2696.html', 'vellomiratheon/vellomiratheon-01/2729.html'];
const afterLoad = [];
const drawnAfterLoad = [];
for (let r = 0; r < rounds; r += 1) {
  await openInReader(reader, `${APP_ORIGIN}/${PAGES[r % 2]}#study-review`);
  await waitInPage(reader, "return performance.getEntriesByName('study-review-painted').length === 1", { timeoutMs: 60000 });
  const [painted, drawn] = await reader.run(`const load = performance.getEntriesByType('navigation')[0].loadEventEnd;
    const at = (name) => performance.getEntriesByName(name)[0].startTime - load;
    const first = document.querySelector('.study-due li');
    if (!first || first.getBoundingClientRect().top > innerHeight) throw new Error('nothing on screen');
    return [at('study-review-painted'), at('study-review-drawn')];`);
  afterLoad.push(painted);
  drawnAfterLoad.push(drawn);
}
const listed = await reader.run("return [document.querySelectorAll('.study-due li').length, document.querySelectorAll('.word-deck-due li').length]");

// Grading: the review started, each round a grade key and the next passage painted.
const NEXT_PAINT = 'new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))';
await reader.run("document.querySelector('.study-start').click(); return true");
await waitInPage(reader, "return !document.querySelector('.study-practice').hidden");
const grading = [];
for (let r = 0; r < rounds; r += 1) {
  grading.push(await reader.run(`
    const source = document.querySelector('.study-source');
    const before = source.textContent;
    const t0 = performance.now();
    const shown = new Promise((resolve) => {
      const watch = new MutationObserver(() => {
        if (source.textContent === before) return;
        watch.disconnect();
        resolve();
      });
      watch.observe(source, { childList: true, characterData: true, subtree: true });
    });
    window.dispatchEvent(new KeyboardEvent('keydown', { key: '3', bubbles: true }));
    await shown;
    await ${NEXT_PAINT};
    return performance.now() - t0;`));
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
console.log(`review items: ${ids.length} scheduled (${listed[0]} passages and ${listed[1]} words listed due)`);
console.log(`page load to review list painted        median ${median(afterLoad).toFixed(1)} ms  worst ${worst(afterLoad).toFixed(1)} ms  target <= 100 ms`);
console.log(`page load to review list drawn          median ${median(drawnAfterLoad).toFixed(1)} ms  worst ${worst(drawnAfterLoad).toFixed(1)} ms`);
console.log(`grade key to next passage painted       median ${median(grading).toFixed(1)} ms  worst ${worst(grading).toFixed(1)} ms  target <= 50 ms`);
await reader.quit();
rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
