// What the pages' scripts cost the page's thread, in Debian's Chromium through the reader's
// site server, measured with the engine's long-task timing (PerformanceObserver 'longtask',
// every task over 50 ms): the tasks in the two seconds after each page's load, and those of
// the first opening of search and its first query, with the time that query takes.
// Used by bench/peer_table.mjs; also runnable alone:
//
//   VELLOMIRA_SITE_SERVER=build/vellomira-site-server node bench/browser/page_tasks.mjs
import { fileURLToPath } from 'node:url';

import { launchBrowser, siteUrl, startSiteServer } from '../../tests/browser/harness.mjs';

export const LESSONS = [
  '/vellomiratheon/vellomiratheon-01/2696.html',
  '/vellomiratheon/vellomiratheon-02/2766.html',
  '/vellomiratheon/vellomiratheon-04/2804.html',
  '/vellomiratheon/vellomiratheon-06/2880.html',
  '/vellomiratheon/vellomiratheon-08/2963.html',
  '/vellomiratheon/vellomiratheon-10/3047.html',
  '/vellomiratheon/vellomiratheon-12/3121.html',
  '/vellomiratheon/vellomiratheon-15/3205.html',
];
const AFTER_LOAD_MS = 2000;
const SEARCH_QUERY = '学而时习之';

// Before the page's own scripts: every long task of the page, in page time.
function recordLongTasks() {
  window.__longTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask' });
  } catch {
    window.__longTasks = null;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The longest task (ms, 0 when none passed 50 ms) overlapping [from, to) of page time.
const longestIn = (tasks, from, to) =>
  Math.max(0, ...tasks.filter((t) => t.start < to && t.start + t.duration > from).map((t) => t.duration));

async function newPage(browser) {
  const page = await browser.newPage();
  await page.addInitScript(recordLongTasks);
  return page;
}

// For each page, loaded afresh in a tab of its own: the longest task in the two seconds
// after its load event. Returns { longest: [ms per page], over50: pages with one over 50 ms }.
export async function longTasksAfterLoad(browser, paths = LESSONS) {
  const longest = [];
  for (const path of paths) {
    const page = await newPage(browser);
    await page.goto(siteUrl(path), { waitUntil: 'load' });
    const loadAt = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventStart);
    await page.waitForFunction((until) => performance.now() > until, loadAt + AFTER_LOAD_MS + 100, { polling: 100 });
    const tasks = await page.evaluate(() => window.__longTasks);
    if (tasks === null) throw new Error('this browser has no long-task timing');
    longest.push(longestIn(tasks, loadAt, loadAt + AFTER_LOAD_MS));
    await page.close();
  }
  return { longest, over50: longest.filter((ms) => ms > 50).length };
}

// Search's first opening on a lesson shown two seconds before: the overlay opened with a
// click, a first query half a second later (as typed), answered with the data of the
// results shown first, then two seconds for what search reads ahead. Returns { queryMs,
// longestMs } (the longest task from the click to the end).
export async function searchFirstOpening(browser, path = LESSONS[0], query = SEARCH_QUERY) {
  const page = await newPage(browser);
  await page.goto(siteUrl(path), { waitUntil: 'load' });
  await sleep(AFTER_LOAD_MS);
  const clickAt = await page.evaluate(() => performance.now());
  await page.click('#trigger-search');
  await sleep(500);
  const queryMs = await page.evaluate(async (q) => {
    const search = await import('/search/pagefind.js');
    const start = performance.now();
    const found = await search.search(q);
    await Promise.all(found.results.slice(0, 5).map((r) => r.data()));
    return performance.now() - start;
  }, query);
  await sleep(AFTER_LOAD_MS);
  const tasks = await page.evaluate(() => window.__longTasks);
  await page.close();
  return { queryMs, longestMs: longestIn(tasks, clickAt, Infinity) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const server = await startSiteServer();
  const browser = await launchBrowser(server);
  try {
    const after = await longTasksAfterLoad(browser.context);
    console.log(`longest task in the 2 s after load, per page: ${after.longest.map((ms) => ms.toFixed(0)).join(' ')} ms; pages with one over 50 ms: ${after.over50}`);
    const search = await searchFirstOpening(browser.context);
    console.log(`search, first opening: query ${search.queryMs.toFixed(0)} ms, longest task ${search.longestMs.toFixed(0)} ms`);
  } finally {
    await browser.close();
    await server.stop();
  }
}
