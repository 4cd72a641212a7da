// Page turns reuse what the browser already holds: after the first page, unchanged style
// sheets, scripts and fonts come from its cache or are revalidated with a 304, and their
// bodies never cross the wire again. The OpenCC script of Traditional mode is the largest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteBrowser, openPage } from './harness.mjs';

const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
const NEXT_LESSON = '/vellomiratheon/vellomiratheon-01/2696.html';
const MODE_KEY = 'gitbook-opencc-mode';
const SUBRESOURCE = /\.(css|js|woff2?|ttf|eot|otf)(\?|$)/;

const site = useSiteBrowser();

// Every style sheet, script and font response of the tab while fn runs, as the network
// layer saw it: the status and whether the body came from the network.
async function recordSubresources(page, fn) {
  const session = await page.context().newCDPSession(page);
  await session.send('Network.enable');
  const seen = new Map();
  const fromCache = new Set(); // reported before the response itself
  session.on('Network.requestServedFromCache', ({ requestId }) => fromCache.add(requestId));
  session.on('Network.responseReceived', ({ requestId, response }) => {
    if (!SUBRESOURCE.test(response.url)) return;
    seen.set(requestId, { url: response.url, status: response.status, cached: response.fromDiskCache });
  });
  await fn();
  await session.detach();
  // Resources the memory cache serves are not network requests at all; the ones that
  // reach the network layer show up here.
  return [...seen].map(([id, r]) => ({ ...r, cached: r.cached || fromCache.has(id) }));
}

const bodyFetched = (r) => r.status === 200 && !r.cached;

test('a second page fetches no unchanged style sheet, script or font body again', async () => {
  const page = await site.browser.newPage();
  // The first page also reads ahead, once idle, what its features will need (the reading
  // engine, the lookup's data); waiting for the network to go quiet keeps those reads inside
  // the first recording, so that the second page finds them cached rather than fetching them
  // for the first time.
  const first = await recordSubresources(page, async () => {
    await openPage(site.browser, LESSON, { page });
    // The read-ahead runs in idle moments after the first paint, which may come after the
    // network has first gone quiet: wait for the lookup's dictionary among them.
    await page.waitForFunction(() => performance.getEntriesByType('resource')
      .some((e) => new URL(e.name).pathname === '/lookup/words.json'), null, { timeout: 30000 });
    await page.waitForLoadState('networkidle');
  });
  // The first page did fetch them, so the check below has something to hold.
  assert.ok(first.filter(bodyFetched).some((r) => r.url.endsWith('.css')), JSON.stringify(first));
  assert.ok(first.filter(bodyFetched).some((r) => r.url.endsWith('.js')), JSON.stringify(first));

  const second = await recordSubresources(page, () => openPage(site.browser, NEXT_LESSON, { page }));
  assert.deepEqual(second.filter(bodyFetched).map((r) => r.url), []);
  // The page really uses them: the styles and the runtime are in force.
  assert.equal(await page.evaluate(() => typeof window.gitbook), 'object');
  assert.ok(await page.evaluate(() => document.styleSheets.length > 0));
  await page.close();
});

test('Traditional mode on a second page does not fetch the OpenCC script body again', async () => {
  const page = await openPage(site.browser, '/');
  await page.evaluate((key) => localStorage.setItem(key, 'tw'), MODE_KEY);
  const isOpenCC = (r) => r.url.endsWith('/static/themes/o/js/full.js');

  const first = await recordSubresources(page, async () => {
    await openPage(site.browser, LESSON, { page });
    await page.waitForFunction(() => typeof window.OpenCC === 'object');
  });
  assert.equal(first.filter(isOpenCC).filter(bodyFetched).length, 1, JSON.stringify(first.filter(isOpenCC)));

  const second = await recordSubresources(page, async () => {
    await openPage(site.browser, NEXT_LESSON, { page });
    await page.waitForFunction(() => typeof window.OpenCC === 'object');
  });
  assert.deepEqual(second.filter(isOpenCC).filter(bodyFetched), []);
  await page.evaluate((key) => localStorage.removeItem(key), MODE_KEY);
  await page.close();
});
