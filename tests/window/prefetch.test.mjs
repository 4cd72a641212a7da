// Page turns from memory in the real reader window. Once a page has settled, the pages
// before and after it are in the web view's cache: turning to one by key, arrow link or
// contents entry reaches the app origin's proxy not at all (vellomira-driven reports every
// request the proxy answers), and going back restores the page from the page cache.
// Nothing is prefetched while the reader reads aloud or the search overlay is open.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { APP_ORIGIN, closedPort } from './driven.mjs';
import { click, openInReader, pressKey, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const page = (n) => `${APP_ORIGIN}/vellomiratheon/vellomiratheon-05/${n}.html`;
const SPEAKER = 'a[aria-label="语音播报"]';

const readers = useReaders('vellomira-prefetch-');

// The site requests the proxy answered since `mark`, as their URLs.
const requestsSince = (reader, mark) =>
  reader.lines.slice(mark).filter((l) => l.startsWith('site-request ')).map((l) => l.split(' ')[1]);

// The page's neighbours in the reading order, as its arrow links name them.
const neighbours = (reader) =>
  reader.run(`return ['#shangyige', '#xiayige'].map((s) => document.querySelector(s).getAttribute('href'))
    .filter((h) => h && h !== '#').map((h) => new URL(h, location.href).href)`);

// The site requests the proxy answered from `mark` until `main` finished loading `url`.
function requestsUntilLoaded(reader, mark, url) {
  const lines = reader.lines.slice(mark);
  const loaded = lines.findIndex((l) => l.startsWith(`load-finished ${url} `));
  return lines.slice(0, loaded).filter((l) => l.startsWith('site-request ')).map((l) => l.split(' ')[1]);
}

// Until both neighbours have reached the cache: each requested once, and no frame still loading.
async function settled(reader, mark) {
  const wanted = await neighbours(reader);
  for (const url of wanted) await reader.waitForLine((l) => l.startsWith(`site-request ${url} `), undefined, mark);
  await waitInPage(reader, "return !document.querySelector('iframe')");
  return wanted;
}

const TURNS = [
  { how: 'ArrowRight', from: page(2842), to: page(2844), turn: (r) => pressKey(r, 'Right') },
  { how: 'ArrowLeft', from: page(2850), to: page(2848), turn: (r) => pressKey(r, 'Left') },
  { how: 'the next-page arrow link', from: page(2856), to: page(2858), turn: (r) => click(r, '.navigation-next') },
  {
    how: 'the contents entry after this one', from: page(2864), to: page(2866),
    turn: async (r) => {
      const entry = `.book-summary a[href="${new URL(page(2866)).pathname}"]`;
      await r.run(`document.querySelector('${entry}').scrollIntoView({ block: 'center' }); return true`);
      await click(r, entry);
    },
  },
];

test('after a page settles, its neighbour opens without a request to the proxy, and back comes from the page cache', async () => {
  const reader = await readers.start();
  for (const { how, from, to, turn } of TURNS) {
    let mark = reader.lines.length;
    await openInReader(reader, from);
    assert.ok((await settled(reader, mark)).includes(to), `${how}: ${to} is a neighbour of ${from}`);
    await reader.run('window.stayedInMemory = true; return true');

    mark = reader.lines.length;
    await turn(reader);
    await reader.loaded(to, { after: mark });
    assert.deepEqual(requestsUntilLoaded(reader, mark, to), [], `${how}: no request reached the proxy for the page or its files`);

    mark = reader.lines.length;
    await reader.run('history.back(); return true');
    await reader.loaded(from, { after: mark });
    await waitInPage(reader, `return location.href === ${JSON.stringify(from)} && document.readyState === 'complete'`);
    assert.equal(await reader.run('return window.stayedInMemory === true'), true, `${how}: back restored the page itself`);
    assert.deepEqual(requestsSince(reader, mark).filter((u) => u === from), [], `${how}: back made no request for the page`);
  }
  assert.equal(await reader.quit(), 0);
});

// Added to every page before its own scripts: logs, in order, when the page becomes busy
// (reading aloud, search open) or free and when a frame is added; at the load event (before
// the page's own handlers) it starts the busy state the test asked for.
const BUSY_AT_LOAD = `(() => {
  if (window.top !== window) return;
  const log = window.busyLog = [];
  const state = () => document.documentElement.hasAttribute('data-reading-aloud') ||
    !!document.querySelector('#search-overlay.visible') ? 'busy' : 'free';
  let last = null;
  new MutationObserver((records) => {
    const now = state();
    if (now !== last) { log.push(now); last = now; }
    for (const r of records) for (const n of r.addedNodes) if (n.nodeName === 'IFRAME') log.push('frame');
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'data-reading-aloud'] });
  window.addEventListener('load', () => {
    const action = sessionStorage.getItem('busy-at-load');
    sessionStorage.removeItem('busy-at-load');
    if (action === 'search') document.getElementById('trigger-search').click();
    if (action === 'aloud') document.querySelector('${SPEAKER}').click();
  });
})();`;

const BUSY = [
  { what: 'the search overlay is open', action: 'search', from: page(2870), end: (r) => pressKey(r, 'Escape') },
  // The lesson is read in the local voice for longer than the test watches; that it resumes
  // once free is the search row's part.
  { what: 'the reader reads aloud', action: 'aloud', from: page(2846), end: null },
];

test('nothing is prefetched while the reader reads aloud or the search overlay is open; it starts once they end', async () => {
  const port = await closedPort();
  const reader = await readers.launch({
    env: { VELLOMIRA_TEST_PAGE_SCRIPT: BUSY_AT_LOAD, VELLOMIRA_TEST_HTTPS_PROXY: `http://127.0.0.1:${port}` },
  });
  await reader.loaded(`${APP_ORIGIN}/`);
  for (const { what, action, from, end } of BUSY) {
    await reader.run(`sessionStorage.setItem('busy-at-load', '${action}'); return true`);
    const mark = reader.lines.length;
    await openInReader(reader, from);
    await waitInPage(reader, "return window.busyLog.includes('busy')");
    const wanted = await neighbours(reader);
    // Past the point where an idle page starts prefetching (absence cannot be awaited).
    await reader.run('await new Promise((resolve) => setTimeout(resolve, 1500)); return true');
    const whileBusy = await reader.run('return window.busyLog.slice()');
    if (!whileBusy.includes('free')) {
      assert.deepEqual(requestsSince(reader, mark).filter((u) => wanted.includes(u)), [], `${what}: no neighbour was requested`);
    }
    assert.ok(!whileBusy.slice(0, whileBusy.indexOf('free', whileBusy.indexOf('busy')) >>> 0).includes('frame'),
      `${what}: no frame was added while busy: ${whileBusy}`);
    if (!end) continue;
    await end(reader);
    await settled(reader, mark);
    const log = await reader.run('return window.busyLog');
    const firstFree = log.indexOf('free', log.indexOf('busy'));
    assert.ok(firstFree > 0, `${what}: the page became free again: ${log}`);
    assert.ok(!log.slice(0, firstFree).includes('frame'), `${what}: no frame was added while busy: ${log}`);
    assert.ok(log.slice(firstFree).includes('frame'), `${what}: prefetching started once free: ${log}`);
  }
  assert.equal(await reader.quit(), 0);
});
